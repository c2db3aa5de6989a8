/*
 * Tests the resource managers and materials without a Root, creating the managers they need as
 * locals. A typed test runs one set of singleton checks over the manager classes; the rest cover a
 * fresh material's defaults, the material manager's name table, and the way a resource group turns
 * a name into a file path. A manager is registered as the single instance for as long as it lives,
 * so one left alive by a test would break the next.
 */
#include "Orv/Exception.h"
#include "Orv/HardwareBufferManager.h"
#include "Orv/MaterialManager.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/TextureManager.h"
#include "engine/TempFolder.h"

#include <gtest/gtest.h>

using namespace Orv;

namespace {

template <class Manager> class ManagerSingleton : public ::testing::Test {};
using Managers =
    ::testing::Types<HardwareBufferManager, TextureManager, MaterialManager, ResourceGroupManager>;
TYPED_TEST_SUITE(ManagerSingleton, Managers);

TYPED_TEST(ManagerSingleton, ExistsWhileItsOneInstanceLives) {
    EXPECT_EQ(TypeParam::getSingletonPtr(), nullptr);
    EXPECT_THROW(TypeParam::getSingleton(), Exception);
    {
        TypeParam manager;
        EXPECT_EQ(TypeParam::getSingletonPtr(), &manager);
        EXPECT_EQ(&TypeParam::getSingleton(), &manager);
        // The refused constructor must leave the pointer alone; if it stored its own address
        // before throwing, the pointer would refer to an object that was never finished.
        EXPECT_THROW(TypeParam second, Exception);
        EXPECT_EQ(TypeParam::getSingletonPtr(), &manager) << "a refused second one took over";
    }
    EXPECT_EQ(TypeParam::getSingletonPtr(), nullptr);
}

TEST(Material, NewMaterialHasOneDefaultPass) {
    Material material("m", "General");
    ASSERT_EQ(material.getNumTechniques(), 1);
    Technique* technique = material.getTechnique(0);
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(technique->getParent(), &material);
    // One past the end gives null instead of an exception, here and for passes and texture units
    // below.
    EXPECT_EQ(material.getTechnique(1), nullptr);
    ASSERT_EQ(technique->getNumPasses(), 1);
    Pass* pass = technique->getPass(0);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(technique->getPass(1), nullptr);
    EXPECT_EQ(pass->getParent(), technique);
    EXPECT_EQ(pass->getSceneBlending(), SBT_REPLACE);
    EXPECT_TRUE(pass->getDepthCheckEnabled());
    EXPECT_TRUE(pass->getDepthWriteEnabled());
    EXPECT_TRUE(pass->getLightingEnabled());
    EXPECT_EQ(pass->getDiffuse(), ColourValue::White);
    EXPECT_EQ(pass->getNumTextureUnitStates(), 0);
    EXPECT_EQ(pass->getTextureUnitState(0), nullptr);
    EXPECT_FALSE(material.isLoaded());

    TextureUnitState* unit = pass->createTextureUnitState("tex", 0);
    EXPECT_EQ(pass->getTextureUnitState(0), unit);
    EXPECT_EQ(unit->getTextureName(), "tex");
    EXPECT_EQ(unit->getParent(), pass);
    EXPECT_EQ(technique->createPass()->getIndex(), 1);
    // Loading succeeds with no manager alive in this test, though the unit names a texture.
    material.load();
    EXPECT_TRUE(material.isLoaded());
}

TEST(MaterialManager, CreateLookUpAndRemove) {
    MaterialManager manager;
    MaterialPtr material = manager.create(
        "label", ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, false, nullptr, nullptr, false);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getName(), "label");
    EXPECT_EQ(manager.getByName("label"), material);
    EXPECT_EQ(manager.getByName("absent"), nullptr);
    // Caught by hand, not with EXPECT_THROW, because the number and the text are checked too: the
    // message must name the duplicate.
    try {
        manager.create("label", "General");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.getNumber(), 6);
        EXPECT_NE(e.getDescription().find("label"), std::string::npos);
    }
    EXPECT_EQ(manager.getByName("label"), material) << "the refused create replaced it";

    manager.create("other", "General");
    manager.remove("label");
    manager.remove("absent");
    EXPECT_EQ(manager.getByName("label"), nullptr);
    EXPECT_EQ(manager.getNumResources(), 1u);
    // MaterialPtr shares ownership: the manager no longer lists the material, and this pointer
    // keeps its technique and pass alive.
    EXPECT_EQ(material->getTechnique(0)->getNumPasses(), 1) << "holders keep a removed material";
    manager.removeAll();
    EXPECT_EQ(manager.getNumResources(), 0u);
}

TEST(ResourceGroupManager, FindsFilesAsGivenThenInLocations) {
    EXPECT_EQ(ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, "General");
    TempFolder dir;
    const std::string first = (dir.path() / "first").string();
    const std::string second = (dir.path() / "second").string();
    dir.write("first/a.png", "a1");
    dir.write("second/a.png", "a2");
    dir.write("second/sub/b.png", "b");
    dir.write("outside.png", "o");
    // A folder with a file's name in the first location: the search must pass over it and go on to
    // second/c.png.
    std::filesystem::create_directories(dir.path() / "first" / "c.png");
    dir.write("second/c.png", "c");

    ResourceGroupManager groups;
    groups.addResourceLocation(first);
    groups.addResourceLocation(second);
    // Moving it to the back would make a.png resolve to second/a.png and fail the second case.
    groups.addResourceLocation(first); // already there: keeps its place
    groups.addResourceLocation(second, "Other");

    const struct {
        const char* name;
        std::string resource, group, expected;
    } cases[] = {
        {"as given", dir.file("outside.png"), "General", dir.file("outside.png")},
        {"first location first", "a.png", "General", (dir.path() / "first" / "a.png").string()},
        {"subfolder of a location", "sub/b.png", "General", dir.file("second/sub/b.png")},
        {"folders are not files", "c.png", "General", dir.file("second/c.png")},
        {"absent", "nothing.png", "General", ""},
        {"empty name", "", "General", ""},
        {"no escape from a location", "../outside.png", "General", ""},
        {"dot-dot inside stays refused", "sub/../../outside.png", "General", ""},
        {"group of its own", "a.png", "Other", dir.file("second/a.png")},
        {"unknown group", "a.png", "Nowhere", ""},
    };
    // The two dot-dot names lead to outside.png, which does exist, so an empty result shows that
    // they are refused and not merely unfound.
    for (const auto& c : cases)
        EXPECT_EQ(groups.findResourcePath(c.resource, c.group), c.expected) << c.name;

    // With first gone, the same name falls through to the next location of the default group.
    groups.removeResourceLocation(first);
    EXPECT_EQ(groups.findResourcePath("a.png"), dir.file("second/a.png"));
}

} // namespace
