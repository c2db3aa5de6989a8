#include "tree/ObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

using namespace Orv;

namespace {

TEST(ObjectPool, EmptySlabsAreGivenBackButOne) {
    constexpr std::size_t PER_SLAB = 16, SLABS = 50;
    ObjectPool pool(40, PER_SLAB);
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < PER_SLAB * SLABS; ++i) {
        blocks.push_back(pool.allocate());
        std::memset(blocks.back(), int(i), 40);
    }
    EXPECT_EQ(pool.slabCount(), SLABS);
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());

    // Blocks of a new slab are handed out in turn: the first of each slab keeps it alive.
    std::vector<void*> firstOfSlab, rest;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        (i % PER_SLAB == 0 ? firstOfSlab : rest).push_back(blocks[i]);
    std::shuffle(rest.begin(), rest.end(), std::mt19937(7));
    for (void* block : rest)
        pool.release(block);
    EXPECT_EQ(pool.slabCount(), SLABS) << "no slab with a block in use is given back";

    for (void* block : firstOfSlab)
        pool.release(block);
    EXPECT_EQ(pool.slabCount(), 1u) << "one empty slab is kept for the next allocation";

    // The kept slab serves again, newest free block first; a full pool grows again.
    void* first = pool.allocate();
    pool.release(first);
    EXPECT_EQ(pool.allocate(), first);
    for (std::size_t i = 1; i < PER_SLAB * 3; ++i)
        pool.allocate();
    EXPECT_EQ(pool.slabCount(), 3u);
}

} // namespace
