#pragma once
#include <string>

/// Counts the characters of `text` that Pango lays out with no glyph in any installed font
/// (its unknown glyphs), for one line in `family` at `sizePx` pixels, with the same font map and
/// fallback the label library draws through. Not thread-safe: one caller at a time.
int countMissingGlyphs(const std::string& text, const std::string& family, float sizePx);

/// Whether fontconfig knows an installed font that covers `language` (e.g. "ja", "zh-cn").
bool haveFontFor(const std::string& language);
