#pragma once
// A test suite that draws through one TextRasteriser, made before its first test and dropped
// after its last: setting Pango up for each test would cost more than the tests.
#include "render/TextRasteriser.h"

#include <gtest/gtest.h>

namespace Orv {

class RasteriserSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sRasteriser = new TextRasteriser; }
    static void TearDownTestSuite() {
        delete sRasteriser;
        sRasteriser = nullptr;
    }
    inline static TextRasteriser* sRasteriser = nullptr; ///< owned; the running suite's
};

} // namespace Orv
