// parseTextMarkup: elements, attributes and entities of the text unit's markup, checked as they
// are read; nothing of the markup is passed on but the spans built here.
#include "common/TextMarkup.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace Orv {

namespace {

// Checked before an opening tag is pushed, so 32 elements may be open at once and the 33rd is
// refused.
constexpr std::size_t kMaxDepth = 32;

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Writes one code point as one to four UTF-8 bytes. The caller must have ruled out surrogates and
// values above 0x10FFFF, as nothing is checked here. 0xE9 takes the two-byte branch: 0xC0 | 3
// gives C3, 0x80 | 0x29 gives A9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

/// A whole decimal number in [low, high], or -1.
long wholeNumber(const std::string& s, long low, long high) {
    // Nine digits at most keep the value below 2^31, so the sum cannot overflow even where long
    // has 32 bits.
    if (s.empty() || s.size() > 9)
        return -1;
    long value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value >= low && value <= high ? value : -1;
}

/// A plain decimal number ("0.7", "70"), or NaN.
double decimal(const std::string& s) {
    // The scan comes before strtod because strtod would also take signs, exponents, hex, "inf" and
    // leading blanks. ".5" and "5." pass; "." alone has no digit and gives NaN.
    bool digits = false, point = false;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nan("");
    }
    return digits ? std::strtod(s.c_str(), nullptr) : std::nan("");
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One forward pass over the markup: run() hands each '<' to tag() and each '&' to entity(), and
// these move mPos past what they read. Span offsets count bytes of the text built so far, error
// offsets bytes of the markup.
class Parser {
public:
    explicit Parser(const std::string& markup) : mIn(markup) {}

    ParsedMarkup run() {
        while (mPos < mIn.size() && mResult.ok) {
            const char c = mIn[mPos];
            if (c == '<')
                tag();
            else if (c == '&')
                entity();
            else
                mResult.text += mIn[mPos++];
        }
        // Reports the innermost open element: "<b><i>x" names <i>, at byte 3.
        if (mResult.ok && !mOpen.empty())
            fail(mOpen.back().at, "<" + mOpen.back().name + "> is never closed");
        // A member is not moved on return by itself, hence the explicit move. It leaves mResult
        // emptied, so a Parser serves for one run.
        return std::move(mResult);
    }

private:
    struct Open {
        std::string name;
        std::size_t at;   ///< markup byte of its '<'
        // An index and not a pointer, since the span vector may reallocate while the element is
        // open.
        std::size_t span; ///< index in the spans
    };

    // The first error stands and later calls change nothing. Text and spans are dropped, so a
    // failed parse yields no partial result; the indices in mOpen are then stale, and callers have
    // to return at once.
    void fail(std::size_t at, std::string reason) {
        if (!mResult.ok)
            return;
        mResult.ok = false;
        mResult.errorByte = at;
        mResult.reason = std::move(reason);
        mResult.text.clear();
        mResult.spans.clear();
    }

    void entity() {
        const std::size_t at = mPos;
        const std::size_t semicolon = mIn.find(';', mPos);
        // The distance limit leaves room for names of up to nine characters, enough for "#x10FFFF"
        // and "#1114111", and keeps a stray '&' from pairing with a semicolon far along in the
        // text.
        if (semicolon == std::string::npos || semicolon - mPos > 10)
            return fail(at, "'&' starts no entity (write &amp; for an ampersand)");
        const std::string name = mIn.substr(mPos + 1, semicolon - mPos - 1);
        mPos = semicolon + 1;
        static const std::pair<const char*, char> named[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [key, value] : named)
            if (name == key) {
                // Goes straight to the output and is not read again, so "&lt;b&gt;" becomes the
                // words "<b>" and opens no element.
                mResult.text += value;
                return;
            }
        if (name.empty() || name[0] != '#')
            return fail(at, "unknown entity &" + name + ";");
        uint32_t cp = 0;
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::size_t first = hex ? 2 : 1;
        // Catches both "&#;" and "&#x;", which would otherwise skip the digit loop and be reported
        // as character 0.
        if (first == name.size())
            return fail(at, "character reference &" + name + "; has no digits");
        for (std::size_t i = first; i < name.size(); ++i) {
            const int digit = hex                                  ? hexDigit(name[i])
                              : (name[i] >= '0' && name[i] <= '9') ? name[i] - '0'
                                                                   : -1;
            // Testing cp before each multiplication keeps it within 32 bits: at most 0x10FFFF * 16
            // + 15. A value that passes the limit with its last digit is caught after the loop.
            if (digit < 0 || cp > 0x10FFFF)
                return fail(at, "character reference &" + name + "; is not a number");
            cp = cp * (hex ? 16 : 10) + uint32_t(digit);
        }
        // Zero and the surrogate halves are refused along with values beyond Unicode, since
        // appendUtf8 would encode them unchecked.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return fail(at, "character reference &" + name + "; names no character");
        appendUtf8(mResult.text, cp);
    }

    void tag() {
        const std::size_t at = mPos;
        ++mPos;
        const bool closing = mPos < mIn.size() && mIn[mPos] == '/';
        if (closing)
            ++mPos;
        const std::size_t nameStart = mPos;
        while (mPos < mIn.size() && isNameChar(mIn[mPos]))
            ++mPos;
        const std::string name = mIn.substr(nameStart, mPos - nameStart);
        if (name.empty())
            return fail(at, "'<' starts no element (write &lt; for a less-than sign)");
        if (closing) {
            skipBlanks();
            if (mPos >= mIn.size() || mIn[mPos] != '>')
                return fail(at, "</" + name + " is not ended by '>'");
            ++mPos;
            if (mOpen.empty())
                return fail(at, "</" + name + "> closes no element");
            // Elements must close in reverse order of opening, with the name spelt in the same
            // case: "<b><i>x</b>" fails here.
            if (mOpen.back().name != name)
                return fail(at, "</" + name + "> closes <" + mOpen.back().name + ">");
            // The span was stored at its opening tag with its end still unset. For "a<b>bc</b>"
            // begin is 1 and end becomes 3; an empty element keeps a span with begin equal to end.
            mResult.spans[mOpen.back().span].end = uint32_t(mResult.text.size());
            mOpen.pop_back();
            return;
        }
        if (mOpen.size() == kMaxDepth)
            return fail(at, "elements nest deeper than " + std::to_string(kMaxDepth));
        // The short elements set their one field here and take no attributes. A <span> starts with
        // no field bits, and one without attributes is still stored, so that its closing tag has
        // an entry to complete.
        TextSpan span;
        if (name == "b") {
            span.fields = TextSpan::Weight;
            span.weight = 700;
        } else if (name == "i") {
            span.fields = TextSpan::Italic;
            span.italic = true;
        } else if (name == "u") {
            span.fields = TextSpan::Underline;
            span.underline = true;
        } else if (name == "s") {
            span.fields = TextSpan::Strike;
            span.strike = true;
        } else if (name == "sup" || name == "sub") {
            span.fields = TextSpan::Shift;
            span.shift = name == "sup" ? 1 : -1;
        } else if (name != "span") {
            return fail(at, "unknown element <" + name + ">");
        }
        for (;;) {
            const std::size_t blanks = mPos;
            skipBlanks();
            if (mPos >= mIn.size())
                return fail(at, "<" + name + " is not ended by '>'");
            if (mIn[mPos] == '>')
                break;
            // An attribute needs a blank before it, so size="2"font="x" is refused at the 'f'.
            // Blanks before the '>' are fine for every element.
            if (mPos == blanks || name != "span")
                return fail(mPos,
                            "unexpected '" + std::string(1, mIn[mPos]) + "' in <" + name + ">");
            // attribute() has already recorded the error when it returns false.
            if (!attribute(span))
                return;
        }
        ++mPos;
        span.begin = uint32_t(mResult.text.size());
        // The index has to be taken before the push below, while size() is still the new span's
        // position. Storing spans at the opening tag also keeps them in the order their tags open,
        // outer before inner.
        mOpen.push_back({name, at, mResult.spans.size()});
        mResult.spans.push_back(std::move(span));
    }

    void skipBlanks() {
        while (mPos < mIn.size() && isBlank(mIn[mPos]))
            ++mPos;
    }

    // Reads one name="value" pair from mPos, with blanks allowed around the '='. Errors in the
    // value are reported at the name's first byte.
    bool attribute(TextSpan& span) {
        const std::size_t at = mPos;
        while (mPos < mIn.size() && isNameChar(mIn[mPos]))
            ++mPos;
        const std::string key = mIn.substr(at, mPos - at);
        if (key.empty()) {
            fail(at, "unexpected '" + std::string(1, mIn[at]) + "' in <span>");
            return false;
        }
        skipBlanks();
        if (mPos >= mIn.size() || mIn[mPos] != '=') {
            fail(at, "attribute " + key + " has no value");
            return false;
        }
        ++mPos;
        skipBlanks();
        const char quote = mPos < mIn.size() ? mIn[mPos] : '\0';
        if (quote != '"' && quote != '\'') {
            fail(at, "the value of " + key + " is not in quotes");
            return false;
        }
        // The value runs to the next quote of the same kind, so it may hold the other kind or a
        // '>'. Entities in it are not decoded.
        const std::size_t close = mIn.find(quote, mPos + 1);
        if (close == std::string::npos) {
            fail(at, "the value of " + key + " has no closing quote");
            return false;
        }
        const std::string value = mIn.substr(mPos + 1, close - mPos - 1);
        mPos = close + 1;
        const std::string why = setField(span, key, value);
        if (!why.empty()) {
            fail(at, why);
            return false;
        }
        return true;
    }

    /// Empty when `key` takes `value`, else why not.
    static std::string setField(TextSpan& span, const std::string& key, const std::string& value) {
        // Marks a field as set and returns false if it already was. It is called after the value
        // check, so a bad value is reported ahead of a repetition.
        auto take = [&span](uint16_t field) {
            const bool taken = span.fields & field;
            span.fields |= field;
            return !taken;
        };
        const std::string bad = key + " \"" + value + "\"";
        if (key == "weight") {
            static const std::pair<const char*, uint16_t> names[] = {
                {"thin", 100},     {"light", 300}, {"normal", 400}, {"medium", 500},
                {"semibold", 600}, {"bold", 700},  {"heavy", 900}};
            // A name such as "bold" gives -1 here and is then replaced from the table; a word in
            // neither form stays at -1.
            long weight = wholeNumber(value, 100, 1000);
            for (const auto& [name, number] : names)
                if (value == name)
                    weight = number;
            if (weight < 0)
                return bad + " is not a weight (thin to heavy, or 100 to 1000)";
            if (!take(TextSpan::Weight))
                return "weight is given twice";
            span.weight = uint16_t(weight);
        } else if (key == "style") {
            if (value != "normal" && value != "italic")
                return bad + " is not a style (normal or italic)";
            if (!take(TextSpan::Italic))
                return "style is given twice";
            // "normal" still sets the field bit, so an inner span can switch off the italic of an
            // outer one. The same holds for underline and strikethrough set to false.
            span.italic = value == "italic";
        } else if (key == "font") {
            if (value.empty() || value.find_first_of("<>&") != std::string::npos)
                return bad + " is not a family name";
            if (!take(TextSpan::Family))
                return "font is given twice";
            span.family = value;
        } else if (key == "size") {
            const bool percent = !value.empty() && value.back() == '%';
            double factor = decimal(percent ? value.substr(0, value.size() - 1) : value);
            if (percent)
                factor /= 100.0;
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too. "70%" arrives as 0.7.
            if (!(factor >= 0.25 && factor <= 4.0))
                return bad + " is not a size factor from 0.25 to 4 (or 25% to 400%)";
            if (!take(TextSpan::Scale))
                return "size is given twice";
            span.scale = float(factor);
        } else if (key == "color" || key == "colour") {
            bool hex = (value.size() == 7 || value.size() == 9) && value[0] == '#';
            uint32_t rgba = 0;
            for (std::size_t i = 1; hex && i < value.size(); ++i) {
                const int digit = hexDigit(value[i]);
                hex = digit >= 0;
                // A bad digit shifts in a meaningless value, but hex is then false, which ends the
                // loop and rejects the colour.
                rgba = rgba << 4 | uint32_t(digit);
            }
            if (!hex)
                return bad + " is not a colour (#RRGGBB or #RRGGBBAA)";
            // Both spellings share this bit, so giving color and colour together counts as a
            // repetition.
            if (!take(TextSpan::Colour))
                return "colour is given twice";
            // Six digits get full opacity in the low byte: "#FF8000" becomes 0xFF8000FF.
            span.rgba = value.size() == 7 ? rgba << 8 | 0xFF : rgba;
        } else if (key == "underline" || key == "strikethrough") {
            if (value != "true" && value != "false")
                return bad + " is not true or false";
            const bool under = key == "underline";
            if (!take(under ? TextSpan::Underline : TextSpan::Strike))
                return key + " is given twice";
            (under ? span.underline : span.strike) = value == "true";
        } else {
            return "unknown attribute " + key + " of <span>";
        }
        return {};
    }

    // Not a copy: the markup must outlive the parser.
    const std::string& mIn;
    std::size_t mPos = 0;
    // Elements not yet closed, innermost last.
    std::vector<Open> mOpen;
    ParsedMarkup mResult;
};

} // namespace

// Bad markup is reported through the result's ok, errorByte and reason fields, so callers check ok
// before using the text.
ParsedMarkup parseTextMarkup(const std::string& markup) {
    return Parser(markup).run();
}

} // namespace Orv
