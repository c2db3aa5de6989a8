#pragma once
#include "Orv/Vector2.h"
#include "Orv/Vector3.h"

namespace Orv {

class LabelObject;

/// One label hung on an object: a line of text drawn into a cell of the shared render buffer, or
/// one cell of an image file. Sizes and offsets are in label pixels (a texel of the render buffer
/// or a pixel of the image). Made and owned by its object.
class ORV_EXPORT LabelUnit {
public:
    /// Which point of the quad sits at the object's position. The underlying type is fixed, so
    /// every int is a valid value; those outside the list leave the last factors in force.
    enum LabelUnitOrigin : int {
        LUO_TOP_LEFT = 0,      ///< the quad hangs right of and below the position
        LUO_TOP_CENTER = 1,    ///< below the position, centred across it
        LUO_TOP_RIGHT = 2,     ///< left of and below the position
        LUO_MIDDLE_LEFT = 3,   ///< right of the position, centred on it vertically
        LUO_CENTER = 4,        ///< centred on the position (the default)
        LUO_MIDDLE_RIGHT = 5,  ///< left of the position, centred on it vertically
        LUO_BOTTOM_LEFT = 6,   ///< right of and above the position
        LUO_BOTTOM_CENTER = 7, ///< above the position, centred across it
        LUO_BOTTOM_RIGHT = 8,  ///< left of and above the position
    };

    /// Text (UTF-8; invalid bytes show as U+FFFD), font, colour, outline and background changes
    /// give the unit's cell back; it is drawn anew in the next pass that draws it.
    void setWords(const String& words);
    /// The text as given; empty for picture units.
    const String& getWords() const { return mWords; }
    /// An installed family name (compared as fontconfig does: case and spaces ignored), or a
    /// family followed by weight, style and stretch words ("DejaVu Sans Condensed Bold"; see the
    /// README); a family that is not installed draws nothing. Glyphs the family lacks come from
    /// fallbacks.
    void setFontName(const String& fontName);
    /// The family as given.
    const String& getFontName() const { return mFontName; }
    /// Red in the lowest byte, then green, then blue; the top byte is not used (text is opaque).
    void setColor(unsigned long color);
    /// The outline around a text unit's glyphs: colour as setColor's, width in label pixels from
    /// 0 (none) to 8. A black outline of 1 pixel at first. A width that is not finite or lies
    /// outside [0, 8] throws Exception (ERR_INVALIDPARAMS) and leaves the unit as it was.
    void setOutline(unsigned long colour, float widthPx);
    /// The outline's colour, as setOutline took it.
    unsigned long getOutlineColour() const { return mOutlineColour; }
    /// The outline's width in label pixels; 0 for none.
    float getOutlineWidth() const { return mOutlineWidth; }
    /// A box behind a text unit's text, in the colour given (as setColor's), reaching
    /// `paddingPx` label pixels beyond the text and its outline, its corners rounded with
    /// `cornerRadiusPx` (at most half the box's shorter side). None at first. Negative or
    /// non-finite values throw Exception (ERR_INVALIDPARAMS) and leave the unit as it was.
    void setBackground(unsigned long colour, float paddingPx, float cornerRadiusPx);
    /// Whether setBackground gave the unit a box.
    bool hasBackground() const { return mHasBackground; }
    /// The box's colour, as setBackground took it.
    unsigned long getBackgroundColour() const { return mBackgroundColour; }
    /// The box's reach beyond the text, in label pixels.
    float getBackgroundPadding() const { return mBackgroundPadding; }
    /// The box's corner radius as given, in label pixels (drawn at most half its shorter side).
    float getBackgroundCornerRadius() const { return mBackgroundCornerRadius; }
    /// In the packed cell mode, lines wrap at word boundaries to fit this many label pixels;
    /// 0 (the default) wraps nothing. Negative and NaN count as 0, widths beyond a page as the
    /// page's. A change gives the unit's picture back; the fixed mode ignores the width.
    void setWrapWidth(float px);
    /// Label pixels; 0 for no wrapping.
    float getWrapWidth() const { return mWrapWidth; }

    /// Multiplies the quad per world axis (after the origin, before the offset).
    void setScale(const Vector3& scale);
    /// The same from components.
    void setScale(float x, float y, float z);
    /// (1, 1, 1) at first.
    const Vector3& getScale() const { return mScale; }
    /// Label pixels along the billboard's right and up axes; applied only when enabled.
    void setOffset(const Vector2& offset);
    /// The same from components.
    void setOffset(float x, float y);
    /// (1, 1) at first.
    const Vector2& getOffset() const { return mOffset; }
    /// Whether the offset moves the quad; the picking box still reaches the anchor.
    void setEnableOffset(bool enable);
    /// False at first.
    bool isEnableOffset() const { return mEnableOffset; }
    /// Which point of the quad sits at the object's position.
    void setOriginType(LabelUnitOrigin origin);
    /// LUO_CENTER at first.
    LabelUnitOrigin getOriginType() const { return mOriginType; }
    /// Scales the alpha of the whole unit, text or picture: 1 (at first) is as drawn, 0 invisible.
    /// A value that is not finite or lies outside [0, 1] throws Exception (ERR_INVALIDPARAMS)
    /// and leaves the unit as it was.
    void setOpacity(float opacity);
    /// The unit's opacity, 0 to 1.
    float getOpacity() const { return mOpacity; }
    /// A hidden unit is not drawn; it keeps its cell and its last quad box, where picking still
    /// finds it.
    void setVisible(bool visible);
    /// True at first (the spelling is the API's).
    bool isVisble() const { return mVisible; }

    /// Quad width in label pixels: the drawn text's (up to 128), or one image cell's.
    unsigned int getWidth() const { return mWidth; }
    /// Quad height in label pixels: the drawn text's (up to 30), or one image cell's.
    unsigned int getHeight() const { return mHeight; }
    /// The image file shown; empty for text units.
    const String& getImagePath() const { return mImagePath; }
    /// The picture's material, shared by every unit showing that file and kept by the material
    /// manager after the unit goes; null for text units.
    const MaterialPtr& getMaterial() const { return mMaterial; }
    /// The picture material's name; empty for text units.
    const String& getMaterialName() const;
    /// Has no effect.
    void setMaterialName(const String& name);
    /// One list shared by every unit, always empty.
    const LightList& getLights() const;
    /// Shows another image, or another cell of it; on failure the unit stays as it was.
    void setImagePath(const String& imagePath, unsigned int index = 0, bool useSize = false,
                      unsigned int width = 0, unsigned int height = 0);

    /// The unit's name, unique on its object.
    const String& getName() const { return mName; }
    /// The object that owns the unit; never null.
    LabelObject* getParentObject() const { return mParentObject; }
    /// The object removes and destroys this unit; it is gone when release returns.
    void release();

    /// Live label units.
    static unsigned int getCount() { return msLabelUnitCount; }

protected:
    /// \cond internal
    friend class LabelObject;
    friend class LabelRenderer;
    friend struct LabelBlocks;
    friend struct LabelTestAccess;
    friend struct TextAnchors;

    LabelUnit(const String& name, LabelObject* parent);
    /// Copies share the original's buffers: only one of the two may ever be destroyed.
    LabelUnit(const LabelUnit&) = default;
    LabelUnit& operator=(const LabelUnit&) = default;
    virtual ~LabelUnit();

    /// Makes this a text unit; always true.
    bool create(const String& words, const String& fontName, float size, unsigned long color);
    /// Makes this a picture unit; false when the image cannot be used.
    bool create(const String& imagePath, unsigned int index, bool useSize, unsigned int width,
                unsigned int height);
    /// Finds or builds the image's material and takes the cell's size and texture rectangle.
    bool genFileMaterial(const String& imagePath, unsigned int index, bool useSize,
                         unsigned int width, unsigned int height);
    /// A null-terminated UTF-16 copy of UTF-8 text (invalid bytes and embedded NULs become
    /// U+FFFD), owned by the caller (delete[]); null when no memory could be had.
    static uint16* char2Unicode(const String& text);
    /// A new random identifier formatted as {XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX}.
    void genGuid(String& guid);
    /// Tells the renderer the picture is void.
    void requestRedraw();

    bool mFixedScreenSize = true;
    String mName;
    bool mEnableOffset = false;
    Vector2 mOffset{1, 1};
    Vector3 mScale{1, 1, 1};
    bool mVisible = true;
    LabelObject* mParentObject; ///< not owned, never null
    MaterialPtr mMaterial;      ///< picture units only
    uint32 mWidth = 32;
    uint32 mHeight = 32;
    uint16* mUnicodeWords = nullptr; ///< owned UTF-16 copy of mWords
    String mWords;
    uint16* mUnicodeFontName = nullptr; ///< owned UTF-16 copy of mFontName
    String mFontName;
    String mImagePath;
    float mFontSize = 20.0f; ///< em size, label pixels
    unsigned long mColor = 0xFFFFFFFF;
    float mOpacity = 1.0f;
    unsigned long mOutlineColour = 0;
    float mOutlineWidth = 1.0f; ///< label pixels
    bool mHasBackground = false;
    unsigned long mBackgroundColour = 0;
    float mBackgroundPadding = 0.0f;      ///< label pixels
    float mBackgroundCornerRadius = 0.0f; ///< label pixels

    float mWrapWidth = 0; ///< label pixels; 0 for no wrapping
    int32 mUnitType = 0;  ///< 0 text, 1 picture
    LabelUnitOrigin mOriginType = LUO_CENTER;

    static uint32 msLabelUnitCount;
    /// \endcond
};

} // namespace Orv
