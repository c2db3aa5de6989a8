/*
 * Static functions forward to state and methods of the label manager, set, object and unit, part
 * of it held in the objects themselves and part in the render state that renderState() finds for
 * them. Accessors returning a non-const reference let a test write a value directly, with no
 * setter run. The struct keeps no state of its own, so a reference or pointer taken from it is
 * good only while the object behind it lives.
 */
#pragma once
// White-box access to the label classes' protected state, for the library's own tests and fuzzers.
#include "OrvLabel/OrvLabel.h"
#include "render/LabelRenderer.h"
#include "render/ObjectRenderState.h"

namespace Orv {

// It derives from none of the label classes, so their protected members open to it only through
// friendship granted to this exact name.
struct LabelTestAccess {
    static LabelManager* singleton() { return LabelManager::msSingleton; }
    static LabelRenderer* renderer(const LabelManager* m) { return m->mRenderer; }

    // Set.
    static bool camVisible(LabelSet* s, Camera* c, LabelObject* o, float& d, Vector3& p) {
        // d and p are handed on by reference, so whatever the method writes there reaches the
        // test.
        return s->camVisible(c, o, d, p);
    }
    static Vector3& rightAxis(LabelSet* s) { return renderState(*s).rightAxis; }
    static Vector3& upAxis(LabelSet* s) { return renderState(*s).upAxis; }
    static bool enableComDir(const LabelSet* s) { return s->mEnableComDir; }
    static const Vector3& comDir(const LabelSet* s) { return s->mComDir; }
    static uint32 nonameIndex(const LabelSet* s) { return s->mNonameIndex; }

    // Object.
    static Vector3& derivedPosition(LabelObject* o) { return renderState(*o).derivedPosition; }
    static float& viewDepth(LabelObject* o) { return renderState(*o).viewDepth; }
    static uint32 nonameIndex(const LabelObject* o) { return o->mNonameIndex; }

    // Unit.
    static const Vector3& quadMin(const LabelUnit* u) { return renderState(*u).quadMin; }
    static const Vector3& quadMax(const LabelUnit* u) { return renderState(*u).quadMax; }
    static float texLeft(const LabelUnit* u) { return renderState(*u).texLeft; }
    static float texTop(const LabelUnit* u) { return renderState(*u).texTop; }
    static float texRight(const LabelUnit* u) { return renderState(*u).texRight; }
    static float texBottom(const LabelUnit* u) { return renderState(*u).texBottom; }
    static uint32& width(LabelUnit* u) { return renderState(*u).width; }
    static uint32& height(LabelUnit* u) { return renderState(*u).height; }
    static int32 unitType(const LabelUnit* u) { return u->mUnitType; }
    /// Any int32, the enumeration's two kinds or another.
    static void setUnitType(LabelUnit* u, int32 type) {
        // The cast lets a test store a value that matches no enumerator; unitType() reads it back
        // as a plain int32.
        u->mUnitType = static_cast<LabelUnit::UnitType>(type);
    }
    static float fontSize(const LabelUnit* u) { return u->mFontSize; }
    static unsigned long color(const LabelUnit* u) { return u->mColor; }
    static const uint16* unicodeWords(const LabelUnit* u) { return u->mUnicodeWords; }
    static const uint16* unicodeFontName(const LabelUnit* u) { return u->mUnicodeFontName; }
    static bool& fixedScreenSize(LabelUnit* u) { return u->mFixedScreenSize; }
    // The unit's own pointer, not a copy: a test that copies it becomes one more holder in the use
    // count that PictureLibrary::drop() checks before removing a picture.
    static MaterialPtr& material(LabelUnit* u) { return u->mMaterial; }
    static uint16* char2Unicode(const String& text) { return LabelUnit::char2Unicode(text); }
    static void genGuid(LabelUnit* u, String& guid) { u->genGuid(guid); }
};

} // namespace Orv
