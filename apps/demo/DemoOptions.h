#pragma once
#include <string>

/// What the command line asked for.
struct DemoOptions {
    int frames = 120;
    unsigned int width = 1280; ///< pixels
    unsigned int height = 720; ///< pixels
    std::string out = "orvlabel-demo.png";
    int every = 0;       ///< also write every k-th frame; 0 for the last only
    int maxRender = 300; ///< label objects drawn per frame
    bool pick = false;
    int pickX = 0, pickY = 0; ///< pixel of the last frame
    bool window = false;
    /// Draw every selected label, over one another, instead of decluttering.
    bool overlap = false;
    std::string markers; ///< marker grid image; empty for the shipped one
    bool help = false;
};

/// Fills `options` from argv; false with a one-line reason in `error` for bad arguments.
bool parseDemoOptions(int argc, char** argv, DemoOptions& options, std::string& error);
std::string demoUsage();
