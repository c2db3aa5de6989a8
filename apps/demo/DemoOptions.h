#pragma once
#include <string>

/// What the command line asked for.
struct DemoOptions {
    int frames = 120;
    unsigned int width = 1280; ///< pixels
    unsigned int height = 720; ///< pixels
    std::string out = "orvlabel-demo.png";
    int every = 0; ///< also write every k-th frame; 0 for the last only
    /// Label objects drawn per frame. The depth check hides labels behind the globe only as they
    /// are drawn, so both sides are chosen: fewer than the fixed mode's 272 cells, so that the
    /// nearest, which take their cells last, find one there too.
    int maxRender = 250;
    bool pick = false;
    int pickX = 0, pickY = 0; ///< pixel of the last frame
    bool window = false;
    /// Text in the packed render buffer, so that every name is drawn whole (and more than 272
    /// can be); false for the fixed 128 x 30 cells, which cut longer names.
    bool packed = true;
    /// Text as glyph quads from one glyph atlas (the glyph mode) instead of a picture a name.
    bool glyphs = false;
    bool vertical = false; ///< names in vertical lines (packed: a cell is too short for them)
    /// In the packed mode: the pages as layers of one array, drawn through one binding.
    bool pageArray = false;
    /// In the packed mode: text pictures as coverage, coloured as they are drawn.
    bool coverage = false;
    /// In the packed mode: pages and markers drawn through one material.
    bool oneBinding = false;
    /// Threads that lay out and draw new names (packed and glyph modes); 0 for the calling one.
    int textThreads = 0;
    /// Draw every selected label, over one another, instead of decluttering.
    bool overlap = false;
    /// Each name at its one place, right of its marker, instead of the first free of eight.
    bool onePlace = false;
    /// Each marker in one padded box with its name, instead of apart from it (the markers
    /// unpadded) while names may take several places.
    bool markerBoxes = false;
    /// Labels drawn in the last frame keep their places only while the whole padding around
    /// them stays clear, instead of until they touch (names at several places only).
    bool noHold = false;
    /// Labels drawn in the last frame rank by their own priority and move wherever their place
    /// is taken, and newcomers need 3 pixels more than the padding, instead of ranking as if
    /// four times their size, moving only for newcomers and letting newcomers in with 1 pixel
    /// more than the padding.
    bool noSteady = false;
    bool fade = true;    ///< labels fade in and out as they are placed and lose their place
    std::string markers; ///< marker grid image; empty for the shipped one
    std::string places;  ///< "towns", "gweather" or "tzdata"; empty for the default
    std::string lang;    ///< language of the names, a catalogue name or "mixed"; empty for as-is
    /// The towns file; empty for the fetched one (demoTownsPath).
    std::string towns;
    /// Print the name of every label drawn in the last frame.
    bool listDrawn = false;
    /// Render the last frame's pose once more and count the labels that changed between the two.
    bool still = false;
    bool help = false;
};

/// Fills `options` from argv; false with a one-line reason in `error` for bad arguments.
bool parseDemoOptions(int argc, char** argv, DemoOptions& options, std::string& error);
std::string demoUsage();
