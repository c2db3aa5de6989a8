#pragma once
#include "Orv/MapIterator.h"
#include "Orv/Ray.h"

#include <functional>

namespace Orv {

class LabelObject;
class LabelRenderer;
class LabelSet;
class LabelUnit;

/// How text units get their room in the render buffer.
enum LabelCellMode {
    /// 272 cells of 128 x 30 texels in one 1024 x 1024 texture; text beyond a cell is cut.
    LCM_FIXED = 0,
    /// Each text unit a rectangle of its own size (multi-line, wrapped, ellipsised at a page's
    /// width) in pages of 1024 x 1024 texels, added as needed up to setMaxRenderPages.
    LCM_PACKED = 1,
};

/// How many screen pixels a label pixel covers.
enum LabelSizeMode {
    /// 0.001 x the camera distance world units: the on-screen size follows the viewport's height
    /// and the camera's field of view (the default).
    LSM_DISTANCE = 0,
    /// One pixel of the viewport being drawn, times the pixel ratio, for any viewport, field of
    /// view, projection and place in the view; quad corners land on whole pixels (except in sets
    /// with a common direction, whose quads turn on screen). Scale stretches along the screen.
    LSM_SCREEN_PIXELS = 1,
};

/// The one label manager: owns the label sets and the renderer that draws them. Made on the
/// first getSingleton()/getSingletonPtr() (the engine Root must exist by then); destroyed by the
/// host, before the Root.
class ORV_EXPORT LabelManager {
public:
    using LabelSetMap = std::map<String, LabelSet*>;
    using LabelSetIterator = MapIterator<LabelSetMap>;
    /// Shows the text of a notice to the user and returns when the user has seen it.
    using NoticeHandler = std::function<void(const String& text)>;

    static LabelManager& getSingleton();
    static LabelManager* getSingletonPtr();

    LabelManager();
    /// Destroys every set, object and unit, then the renderer.
    ~LabelManager();
    LabelManager(const LabelManager&) = delete;
    LabelManager& operator=(const LabelManager&) = delete;

    /// A new set, not attached to any node; a taken name throws Exception number 6.
    LabelSet* createLabelSet(const String& name);
    LabelSet* getLabelSet(const String& name);
    void removeLabelSet(LabelSet* set);
    void removeLabelSet(const String& name);
    void removeAllLabelSet();
    LabelSetIterator getLabelSetIterator();

    /// At most this many label objects, the nearest, are drawn per frame (300 at first).
    unsigned short getMaxRenderNum() const;
    void setMaxRenderNum(unsigned short num);
    /// LSM_DISTANCE at first; a value outside the enumeration throws. Text drawn at another
    /// pixel ratio than the new mode's is drawn again when next shown.
    void setSizeMode(LabelSizeMode mode);
    LabelSizeMode getSizeMode() const;
    /// Screen pixels per label pixel in LSM_SCREEN_PIXELS (1 at first), for high-density
    /// displays: text is drawn into its cell at em size x ratio, pictures and offsets are scaled
    /// by it. Finite values in [0.25, 8]; others throw Exception ERR_INVALIDPARAMS naming the
    /// value. Ignored in LSM_DISTANCE.
    void setPixelRatio(float ratio);
    float getPixelRatio() const;
    /// Label objects drawn in the last frame.
    unsigned int getCurrRendNum();
    /// Text cells held by units now (of 272); in the packed mode, units holding a rectangle,
    /// among them units of objects not drawn now whose pictures are kept until room is needed.
    unsigned int getCellsInUse() const;
    /// LCM_FIXED at first. A change gives back every cell and rectangle (each text unit is drawn
    /// anew when next shown) and drops the pages beyond the first; other values are ignored.
    void setCellMode(LabelCellMode mode);
    LabelCellMode getCellMode() const;
    /// Pages the packed mode may use (8 at first, each 4 MiB of texture); 0 counts as 1.
    /// Lowering it drops the pages beyond at once, and their units are drawn anew.
    void setMaxRenderPages(unsigned int pages);
    unsigned int getMaxRenderPages() const;
    /// Pages the packed mode has made so far, the render buffer included; 1 in the fixed mode.
    unsigned int getRenderPageCount() const;
    /// Fraction of a page's texels held by units' rectangles (0 to 1); 0 for pages not made.
    float getRenderPageUse(unsigned int page) const;
    /// Text units drawn into cells since the manager was made.
    unsigned long long getRasterisedCount() const;
    /// The unit of the nearest drawn object whose last quad the ray meets, or null.
    LabelUnit* intersects(const Ray& ray);
    /// The same for the ray through pixel (x, y) of the last frame's viewport.
    LabelUnit* intersects(int x, int y);
    /// Frees every text cell: each text unit is drawn anew when it is next shown.
    void refleshAll();
    /// Makes the families of a TrueType/OpenType file usable by name for the rest of the process
    /// and draws every text unit anew. A file that cannot be read or holds no font: false, with
    /// an engine log line (warning) naming the file.
    bool addFontFile(const String& path);

    /// Writes the render buffer to the dump file and shows its address as a notice.
    void saveRenderBuf();
    /// "e:\aaa.bmp" at first.
    void setRenderBufDumpPath(const String& path);
    const String& getRenderBufDumpPath() const;
    /// Empty restores the default: the text goes to stderr, and when standard input is a
    /// terminal the handler waits for Enter.
    void setNoticeHandler(NoticeHandler handler);

    /// The renderer, for the library's own tools and tests.
    LabelRenderer* _getRenderer() const { return mRenderer; }

protected:
    friend class LabelUnit;
    friend class LabelObject;
    friend class LabelRenderer;
    friend struct LabelTestAccess;

    /// The unit's picture is void (destroyed, or its text changed): its cell is freed.
    void notifyUnitDel(LabelUnit* unit);
    /// The object is being destroyed: the renderer forgets it.
    void notifyObjectDel(LabelObject* object);
    /// The manager, without constructing one; null when none exists.
    static LabelManager* existingSingleton() { return msSingleton; }

    static LabelManager* msSingleton;
    LabelSetMap mLabelSets;   ///< owned sets
    LabelRenderer* mRenderer; ///< owned
    String mDumpPath;
    NoticeHandler mNoticeHandler;
};

} // namespace Orv
