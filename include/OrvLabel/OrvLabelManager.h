#pragma once
#include "Orv/MapIterator.h"
#include "Orv/Ray.h"

#include <functional>
#include <memory>

namespace Orv {

class LabelObject;
class LabelRenderer;
class LabelSet;
class LabelTreeListener;
class LabelUnit;
class PictureLibrary;

/// How text units get their room in the render buffer. Any int converts to it; only the two
/// values below are modes.
enum LabelCellMode : int {
    /// 272 cells of 128 x 30 texels in one 1024 x 1024 texture; text beyond a cell is cut.
    LCM_FIXED = 0,
    /// Each text unit a rectangle of its own size (multi-line, wrapped, ellipsised at a page's
    /// width) in pages of 1024 x 1024 texels, added as needed up to setMaxRenderPages.
    LCM_PACKED = 1,
    /// Text laid out as in LCM_PACKED, drawn as one quad a glyph from a glyph atlas shared by
    /// every unit (each glyph picture drawn once per font, size and outline width), its
    /// background as nine quads: far less memory for large label sets, more quads a frame.
    LCM_GLYPHS = 2,
};

/// How many screen pixels a label pixel covers. Any int converts to it; only the two values below
/// are modes (setSizeMode refuses the others).
enum LabelSizeMode : int {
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
/// host with `delete`, before the Root. The render pass runs once per frame, in the first
/// viewport the frame draws a label set in; only that viewport gets labels. Once that Root is
/// gone, createLabelSet, refleshAll and saveRenderBuf throw Exception (ERR_INVALID_STATE): the
/// manager draws nothing in a later Root's frames.
class ORV_EXPORT LabelManager {
public:
    /// The sets by name, ordered byte-wise; the sets are owned by the manager.
    using LabelSetMap = std::map<String, LabelSet*>;
    /// Walks the sets in name order; invalidated when a set is created or removed.
    using LabelSetIterator = MapIterator<LabelSetMap>;
    /// Shows the text of a notice to the user and returns when the user has seen it.
    using NoticeHandler = std::function<void(const String& text)>;

    /// The manager, made on the first call; it lives until the host deletes it.
    static LabelManager& getSingleton();
    /// The same as a pointer, never null.
    static LabelManager* getSingletonPtr();

    /// Makes the manager and its renderer and registers the renderer with the Root as a frame
    /// listener; the engine's Root and resource managers must exist. Hosts call getSingleton().
    LabelManager();
    /// Destroys every set, object and unit (every pointer to them becomes invalid), then the
    /// renderer.
    ~LabelManager();
    LabelManager(const LabelManager&) = delete;
    LabelManager& operator=(const LabelManager&) = delete;

    /// A new set, owned by the manager and not attached to any node; a taken name throws
    /// Exception number 6 (ERR_DUPLICATE_ITEM).
    LabelSet* createLabelSet(const String& name);
    /// The set of that name, or null.
    LabelSet* getLabelSet(const String& name);
    /// Destroys the set with its objects and units; a pointer the manager does not hold, or
    /// null, is ignored. Pointers to them become invalid.
    void removeLabelSet(LabelSet* set);
    /// The same by name; an unknown name does nothing.
    void removeLabelSet(const String& name);
    /// Destroys every set, in name order.
    void removeAllLabelSet();
    /// The sets in byte-wise name order.
    LabelSetIterator getLabelSetIterator();

    /// At most this many label objects, the nearest, are drawn per frame (300 at first).
    unsigned short getMaxRenderNum() const;
    /// Takes effect in the next pass. 0 draws nothing: every text cell is freed in the next
    /// pass and picking finds nothing.
    void setMaxRenderNum(unsigned short num);
    /// LSM_DISTANCE at first; a value outside the enumeration throws. Text drawn at another
    /// pixel ratio than the new mode's is drawn again when next shown.
    void setSizeMode(LabelSizeMode mode);
    /// See setSizeMode().
    LabelSizeMode getSizeMode() const;
    /// Screen pixels per label pixel in LSM_SCREEN_PIXELS (1 at first), for high-density
    /// displays: text is drawn into its cell at em size x ratio, pictures and offsets are scaled
    /// by it. Finite values in [0.25, 8]; others throw Exception ERR_INVALIDPARAMS naming the
    /// value. Ignored in LSM_DISTANCE.
    void setPixelRatio(float ratio);
    /// See setPixelRatio().
    float getPixelRatio() const;
    /// With decluttering on, a pass draws no two objects whose screen rectangles meet: objects
    /// are placed by priority, then nearest first, and the ones that would meet a placed object
    /// are hidden for that pass; within a priority, the objects drawn in the last pass and the
    /// standing-out ones are placed first. Off at first.
    void setDeclutter(bool declutter);
    /// See setDeclutter().
    bool getDeclutter() const;
    /// Off at first: a frame runs one label pass, in the first viewport that draws the sets, and
    /// later viewports of that frame show no labels. On: each viewport drawn in a frame runs its
    /// own pass with its own camera (split screens, a minimap, two eyes): it selects, declutters
    /// and draws its own labels and keeps its own placements; the text pictures are shared, and
    /// one drawn by any viewport of the frame stays for the frame. Picking names the viewport
    /// (intersects with a viewport); the other forms answer for the last viewport drawn. A
    /// viewport's record goes with the viewport. Switching forgets what every view drew.
    void setPassPerViewport(bool on);
    /// See setPassPerViewport().
    bool getPassPerViewport() const;
    /// Label pixels kept clear around each placed object's rectangle (2 at first), from 0 to
    /// 16384: a negative value or one that is not a number is stored as 0, a larger one
    /// (+infinity too) as 16384. In viewport pixels the padding is at most 16384 as well, so an
    /// object that meets no placed one is always drawn (the first placed in a pass among them).
    void setDeclutterPadding(float px);
    /// See setDeclutterPadding().
    float getDeclutterPadding() const;
    /// Off at first. On, with decluttering on: an object whose text may take two or more text
    /// anchors and that has pictures besides (a marker) takes two rectangles, as a map sets a
    /// name beside its symbol: its text grown by the declutter padding and its pictures' own,
    /// without padding. So markers may sit side by side, names keep the padding clear of names
    /// and markers, and an object is hidden when either rectangle meets one placed before; one
    /// not placed in the last frame enters only with the entry margin (setEntryMargin) to spare
    /// around both. Objects without text anchors, or without pictures, take one rectangle as
    /// ever.
    void setPicturesApart(bool apart);
    /// See setPicturesApart().
    bool getPicturesApart() const;
    /// Off at first. On, with decluttering: an object under two or more text anchors that was
    /// placed in the last frame keeps the place it had while its rectangle without the padding
    /// meets nothing placed before it; a newcomer, and an object moving to another place, still
    /// keeps the whole padding clear (a newcomer the entry margin more). So the padding is a
    /// band that labels enter wide and leave narrow: as the view moves, labels drifting together
    /// keep their places until they touch, and fewer change anchor or vanish. Objects without
    /// text anchors keep the whole padding as ever.
    void setHoldPlaces(bool hold);
    /// See setHoldPlaces().
    bool getHoldPlaces() const;
    /// 0 at first. Above 0, with decluttering: an object placed in the last frame is placed as if
    /// its priority were `margin` higher (up to the largest int), so that a newcomer takes its
    /// room only where it outranks it by more than the margin, and labels of close priorities
    /// keep their places as the view brings new ones in (a priority on a log scale of size, such
    /// as 2^25 log2 of a town's population, makes a margin a ratio of sizes: 2^26 is 4 times). A
    /// negative margin throws Exception (ERR_INVALIDPARAMS) naming it, with the margin unchanged.
    void setKeptPriorityMargin(int margin);
    /// See setKeptPriorityMargin().
    int getKeptPriorityMargin() const;
    /// Off at first. On, with decluttering: an object under two or more text anchors that was
    /// placed in the last frame, and whose place is taken, moves to another of its places only
    /// where an object not placed in the last frame took it; where it meets only objects placed
    /// in the last frame too (the view brought them together) it is hidden (with fading, fades
    /// out), as an object with one place is. So labels on screen do not jump from place to place
    /// as the view moves; a hidden one may come back at any of its places. With pictures apart
    /// (setPicturesApart), a newcomer's pictures then need the entry margin from all but the
    /// pictures placed apart: a marker may enter beside a marker, which stays at its point too;
    /// and a name (a newcomer's, or one moving) takes a free place over the marker of a label
    /// placed in the last frame only where none of its free places leaves those markers
    /// uncovered, since a marker cannot move away.
    void setSteadyPlaces(bool steady);
    /// See setSteadyPlaces().
    bool getSteadyPlaces() const;
    /// Label pixels, 3 at first. With decluttering, an object under two or more text anchors
    /// that was not placed in the last frame enters only where its rectangle clears the placed
    /// ones by this much more than the padding (with pictures apart, its pictures too), so that
    /// a label at the edge of fitting does not come and go as the view moves. With held places
    /// (setHoldPlaces) the padding is already a band that labels enter wide and leave narrow, and
    /// 0 lets newcomers in with the padding alone: more labels find room. A value that is not
    /// finite or is negative throws Exception (ERR_INVALIDPARAMS) naming it, with the margin
    /// unchanged.
    void setEntryMargin(float px);
    /// See setEntryMargin().
    float getEntryMargin() const;
    /// With decluttering on, seconds over which a label that gets placed fades in from 0 to its
    /// opacity, and one that loses its place fades out; a label fading out keeps its rectangle
    /// (no label placed after it is placed there until it is gone), is drawn but not picked, and
    /// is not counted by the maximum, getCurrRendNum or getDrawnObjectNum. A label that leaves
    /// the view or its clip distances, or that the host hides, vanishes at once; the first pass
    /// with fading on (the first frame, or after a frame without it) shows its labels at once. 0
    /// at first: labels appear and vanish at once. Time comes from the frames'
    /// FrameEvent::timeSinceLastFrame, at most 0.1 s a frame: a paused host, or one that writes
    /// frames one by one, sees each fade over the frames it draws. A value that is not finite or
    /// is negative throws Exception (ERR_INVALIDPARAMS) naming it, with the time unchanged.
    void setFadeTime(float seconds);
    /// See setFadeTime().
    float getFadeTime() const;
    /// Off at first: an object is chosen only while a sphere of radius 1 at its position is in
    /// view, so a label whose position has just left the view vanishes. On: it stays chosen while
    /// any part of its visible units' quads lies inside the viewport (its position still in
    /// front of the camera and within its clip distances); decluttering and picking see it so.
    void setKeepPartlyInView(bool keep);
    /// See setKeepPartlyInView().
    bool getKeepPartlyInView() const;
    /// Label objects the last pass chose to draw (at most getMaxRenderNum()), counted before any
    /// text is drawn: an object whose text waits for a free cell, or for room in the packed
    /// mode, counts. getDrawnObjectNum() counts the objects that drew.
    unsigned int getCurrRendNum();
    /// Label objects of which the last pass drew at least one quad; at most getCurrRendNum().
    unsigned int getDrawnObjectNum() const;
    /// The label object drawn in the last pass at `index`, nearest first (0 to getCurrRendNum() -
    /// 1), or null beyond. Not owned; a destroyed object leaves the list at once.
    LabelObject* getDrawnObject(unsigned int index) const;
    /// Text cells held by units now (of 272); in the packed mode, units holding a rectangle, in
    /// the glyph mode units holding their glyphs, among them units of objects not drawn now
    /// whose pictures are kept until room is needed.
    unsigned int getCellsInUse() const;
    /// LCM_FIXED at first. A change gives back every cell and rectangle (each text unit is drawn
    /// anew when next shown) and drops the pages beyond the first. Other values throw Exception
    /// ERR_INVALIDPARAMS naming the value, with nothing changed.
    void setCellMode(LabelCellMode mode);
    /// The cell mode in use.
    LabelCellMode getCellMode() const;
    /// Pages the packed mode may use (8 at first, each 4 MiB of texture); 0 counts as 1.
    /// Lowering it drops the pages beyond at once, and their units are drawn anew. The glyph
    /// mode may make as many glyph pages besides the render buffer (1 MiB each, 4 MiB for colour
    /// glyphs); lowering it there gives back every unit's glyphs.
    void setMaxRenderPages(unsigned int pages);
    /// The most pages the packed mode may use.
    unsigned int getMaxRenderPages() const;
    /// On: the packed mode's pages are layers of one array texture (a second one for coverage
    /// pages, see setCoverageText), drawn through one binding, so that a frame's text quads go
    /// out in farthest-first order in one GL draw call whatever pages they lie in. The layers
    /// live on the render system's side only: a repack draws the pictures it moves again, and
    /// saveRenderBuf, with no render buffer to write, throws. Off at first; switching in the
    /// packed mode gives back every rectangle, as switching cell modes does. An array holds
    /// 1 GiB at most (Mesa's software rasteriser refuses larger textures): 256 pages of colour,
    /// 512 of coverage, whatever setMaxRenderPages allows; beyond that pictures wait for room as
    /// they do when the maximum is reached. The fixed mode, one texture already, is not changed
    /// by it.
    void setPageArray(bool on);
    /// Whether the packed mode's pages are layers of an array.
    bool getPageArray() const;
    /// On: the packed mode stores a text picture as coverage, two bytes a texel (the fill's and
    /// the rim's), a quarter of its colour picture with its CPU copy, and the quad's vertices
    /// colour it: the unit's colour over its outline colour, each at its alpha and the unit's
    /// opacity. Pictures that need colour (colour glyphs such as emoji, spans of colours of their
    /// own, a background box) go into colour pages of their own. Coverage pages are layers of an
    /// array whether or not setPageArray is on. Off at first; switching in the packed mode gives
    /// back every rectangle. The fixed mode is not changed by it.
    void setCoverageText(bool on);
    /// Whether the packed mode stores text as coverage.
    bool getCoverageText() const;
    /// On: in the packed mode one material draws every quad, whatever it shows. Its pass binds
    /// three arrays at once, the colour pages, the coverage pages (with setCoverageText) and the
    /// pictures of picture units, each vertex naming the one it samples, so that a frame of
    /// colour text, coverage text and pictures goes out in farthest-first order in one GL draw
    /// call (a few for several hundred thousand quads) after any camera motion. The pages are
    /// layers as with setPageArray, whether or not that is on. Each picture (an image file's
    /// texture) is copied once, whole, into the picture array however many units show it, and
    /// given back when no unit holds it; one that cannot go there (a material of the host's that
    /// draws otherwise than a picture unit's own, a texture without a CPU copy or of a format
    /// other than RGB, RGBA, BGR, BGRA, L8 or A8, an image larger than 1022 x 1022, a cell past
    /// the image's last row) is drawn with its own material as before. The picture array holds
    /// 256 layers of 1024 x 1024 at most. saveRenderBuf throws while it is on. Off at first;
    /// switching in the packed mode gives back every rectangle and picture. The fixed and glyph
    /// modes are not changed by it.
    void setOneBinding(bool on);
    /// Whether the packed mode draws every quad through one material.
    bool getOneBinding() const;
    /// Threads that lay out and draw new text pictures in the packed mode, each frame's new ones
    /// together before they are placed and uploaded in order on the calling thread; the pictures
    /// are the same, byte for byte. In the glyph mode they lay out the new units and draw the
    /// glyph pictures the atlas lacks, each once, before the units take them in order on the
    /// calling thread; the atlas and the quads are the same. The fixed mode draws on the calling
    /// thread. 0 (at first) draws them one by one on the calling thread.
    /// Values above 64 count as 64. Threads the system does not give throw Exception
    /// ERR_INTERNAL_ERROR, the setting unchanged.
    void setTextThreads(unsigned int threads);
    /// Text threads in use; 0 when pictures are drawn on the calling thread.
    unsigned int getTextThreads() const;
    /// Pages the packed or glyph mode has made so far, the render buffer included; 1 in the fixed
    /// mode.
    unsigned int getRenderPageCount() const;
    /// Fraction of a page's texels held by units' rectangles (0 to 1); 0 for pages not made.
    float getRenderPageUse(unsigned int page) const;
    /// Text units drawn into cells since the manager was made.
    unsigned long long getRasterisedCount() const;
    /// The unit of the nearest drawn object whose last quad the world ray meets (units in name
    /// order), or null. Reads what the last pass drew.
    LabelUnit* intersects(const Ray& ray);
    /// The same for the ray through pixel (x, y), counted from the top-left corner of the
    /// viewport the last pass drew through (not of the window); null before the first pass.
    LabelUnit* intersects(int x, int y);
    /// intersects(int, int) for pixel (x, y) of `viewport`, answered from the last pass drawn
    /// through it: null when none was (or, without a pass per viewport, when the last pass drew
    /// elsewhere), or once the viewport has no camera.
    LabelUnit* intersects(int x, int y, const Viewport* viewport);
    /// intersects(const Ray&) answered from the last pass drawn through `viewport`; null when
    /// there is none.
    LabelUnit* intersects(const Ray& ray, const Viewport* viewport);
    /// Draws the label sets of `camera`'s scene through `camera` into `viewport`, over what its
    /// target holds: one engine frame of that viewport alone (Root::renderViewport), the
    /// viewport's camera set to `camera` first. For hosts that draw their own scene into a
    /// HostTarget: each call is one label pass, so two calls draw two views, and picking reads
    /// the last. A null camera or viewport, or a Root other than the manager's, throws Exception.
    void renderView(Camera* camera, Viewport* viewport);
    /// Frees every text cell: each text unit is drawn anew when it is next shown.
    void refleshAll();
    /// Makes the families of a TrueType/OpenType file usable by name for the rest of the process
    /// and draws every text unit anew. A path that names no regular file (a folder, a device or
    /// a FIFO, refused at once and unread), a file that cannot be read or one that holds no font:
    /// false, with an engine log line (warning) naming the file and why.
    bool addFontFile(const String& path);

    /// Pixels one picture may have (Image::MAX_PIXELS, 64 Mi, at first and at most); a larger
    /// image makes the picture factory return null. Pictures already loaded stay.
    void setMaxPicturePixels(std::size_t pixels);
    /// The pixel cap of one picture.
    std::size_t getMaxPicturePixels() const;
    /// On: the texture and material the library made for a picture are removed from the engine
    /// when the last unit showing them goes, unless something else (the host) still holds them.
    /// Off at first: they stay until the Root goes.
    void setReleasePictures(bool release);
    /// Whether pictures go with their last unit.
    bool getReleasePictures() const;

    /// Writes the render buffer to the dump file and shows its address as a notice; throws
    /// Exception when the file cannot be written. The handler runs while the buffer is locked;
    /// it may destroy the manager.
    void saveRenderBuf();
    /// The file saveRenderBuf() writes, "e:\\aaa.bmp" at first; its extension picks the format.
    void setRenderBufDumpPath(const String& path);
    /// The file saveRenderBuf() writes.
    const String& getRenderBufDumpPath() const;
    /// Empty restores the default: the text goes to stderr, and when standard input is a
    /// terminal the handler waits for Enter.
    void setNoticeHandler(NoticeHandler handler);

protected:
    /// \cond internal
    friend class LabelUnit;
    friend class LabelObject;
    friend class LabelSet;
    friend class LabelRenderer;
    friend class LabelSelection;
    friend struct LabelTreeAccess;
    friend struct LabelTestAccess;

    /// The unit's picture is void (destroyed, or its text changed): the renderer frees its cell.
    void notifyUnitDel(LabelUnit* unit);
    /// The object is being destroyed: the renderer forgets it.
    void notifyObjectDel(LabelObject* object);
    /// Throws when the Root this manager was made with is gone.
    void checkRoot(const char* source) const;
    /// Makes the renderer, the tree's listener, and registers it with the Root (if there is one)
    /// as a frame listener.
    void startRenderer();
    /// Destroys the renderer, if made; the tree has no listener from then on.
    void stopRenderer();
    /// The objects are about to be destroyed together (a set's): the renderer forgets them in one
    /// step, and each object's own notice then finds it gone.
    void notifyObjectsDel(const std::map<String, LabelObject*>& objects);
    /// The materials and textures of the tree's picture units.
    PictureLibrary& pictures() { return *mPictures; }

    static LabelManager* msSingleton;
    LabelSetMap mLabelSets;   ///< owned sets
    LabelRenderer* mRenderer; ///< owned
    /// Not owned: hears what the tree does (the renderer); null once the renderer is gone.
    LabelTreeListener* mTreeListener = nullptr;
    std::unique_ptr<PictureLibrary> mPictures; ///< owned; made with the renderer
    String mDumpPath;
    NoticeHandler mNoticeHandler;
    unsigned long mRootSerial = 0; ///< Root::getSerial() of the Root it was made with
    /// \endcond
};

} // namespace Orv
