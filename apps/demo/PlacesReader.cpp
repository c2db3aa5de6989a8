/*
 * Turns an XML location database into a flat list of cities with GLib's streaming markup parser.
 * The callbacks pass each event to one Walk, which keeps the open elements on a stack, gathers
 * character data and stores a value when its element closes. Region, country and state are
 * remembered from the enclosing elements, so their names and codes have to come before the cities
 * inside them. A city joins the list when its own element closes, and a parse error discards the
 * whole list and is thrown.
 */
#include "PlacesReader.h"

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

/// The database's regions as the time-zone regions the marker grid knows.
std::string timeZoneRegion(const std::string& region) {
    static const std::map<std::string, std::string> regions = {
        {"Australasia and Oceania", "Australia"},
        {"Central and South America", "America"},
        {"Middle East", "Asia"},
        {"North America", "America"},
    };
    // A region missing from the table passes through unchanged, so only names that differ need an
    // entry.
    auto it = regions.find(region);
    return it == regions.end() ? region : it->second;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

/// Walks the element tree and collects cities as they close.
struct Walk {
    std::vector<std::string> stack; ///< open elements, outermost first
    std::string text;               ///< character data of the innermost open element
    std::string region, country, state;
    City city;
    bool haveCoordinates = false;
    std::map<std::string, int> keys; ///< how often each key was given, to keep keys unique
    std::vector<City> cities;

    // The innermost element is already on the stack when start() asks, so its parent is the one
    // before the last.
    const std::string& parent() const { return stack[stack.size() - 2]; }

    void start(const std::string& element, const gchar** names, const gchar** values) {
        stack.push_back(element);
        text.clear();
        if (element == "city") {
            // A fresh City keeps the context, capital mark and coordinates of the city before from
            // leaking into this one.
            city = City();
            haveCoordinates = false;
        } else if ((element == "_name" || element == "name") && parent() == "city") {
            // The underscore marks a name that the catalogues translate; a plain "name" is shown
            // as it stands.
            city.translatable = element == "_name";
            for (int i = 0; names[i]; ++i)
                if (std::strcmp(names[i], "msgctxt") == 0)
                    city.context = values[i];
        }
    }

    void end() {
        const std::string element = stack.back();
        stack.pop_back();
        // The element itself is popped by now, so the top of the stack is its parent; the root has
        // none and stands in for its own.
        const std::string& owner = stack.empty() ? element : stack.back();
        if (element == "_name" || element == "name") {
            if (owner == "region")
                region = text;
            else if (owner == "state")
                state = text;
            else if (owner == "city")
                city.name = text;
        } else if (element == "iso-code" && owner == "country") {
            country = text;
        } else if (element == "coordinates" && owner == "city") {
            // Both numbers must parse, latitude first; with one of them missing the city is
            // dropped in addCity().
            haveCoordinates =
                std::sscanf(text.c_str(), "%lf %lf", &city.latitude, &city.longitude) == 2;
        } else if (element == "city") {
            addCity();
        } else if (element == "state") {
            // Cleared so that a city directly under the country, after this state, does not get
            // the state in its key.
            state.clear();
        } else if (element == "country") {
            country.clear();
        }
        text.clear();
    }

    void addCity() {
        if (!haveCoordinates || city.name.empty())
            return;
        city.country = country;
        city.region = timeZoneRegion(region);
        std::string key = country + "/" + (state.empty() ? "" : state + "/") + city.name;
        // The first "US/Illinois/Springfield" keeps that key and a second becomes
        // "US/Illinois/Springfield #2", so the numbers depend on the file's order.
        int seen = ++keys[key];
        city.zone = seen == 1 ? key : key + " #" + std::to_string(seen);
        cities.push_back(city);
    }

    /// Comments come through verbatim, "<!--" included.
    void comment(const std::string& raw) {
        // Only comments directly inside a city count, not those within its child elements; other
        // passthrough text, such as a processing instruction, is dropped too.
        if (stack.empty() || stack.back() != "city" || !startsWith(raw, "<!--"))
            return;
        // The search starts at 4, past the opening "<!--", and skips the blanks before the first
        // word.
        std::size_t from = raw.find_first_not_of(" \t\r\n", 4);
        if (from == std::string::npos)
            return;
        std::string body = raw.substr(from);
        // The mark is kept once set, so a later comment in the same city cannot take it back.
        city.capital =
            city.capital || startsWith(body, "The capital of") || startsWith(body, "Capital of");
    }
};

void onStart(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values,
             gpointer walk, GError**) {
    static_cast<Walk*>(walk)->start(element, names, values);
}

void onEnd(GMarkupParseContext*, const gchar*, gpointer walk, GError**) {
    static_cast<Walk*>(walk)->end();
}

void onText(GMarkupParseContext*, const gchar* text, gsize length, gpointer walk, GError**) {
    // The parser may deliver one element's text in several pieces, hence append rather than
    // assign.
    static_cast<Walk*>(walk)->text.append(text, length);
}

void onPassthrough(GMarkupParseContext*, const gchar* text, gsize length, gpointer walk, GError**) {
    static_cast<Walk*>(walk)->comment(std::string(text, length));
}

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};

} // namespace

std::vector<City> readGweatherPlaces(const std::string& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
        std::unique_ptr<GError, GErrorFree> owned(error);
        throw std::runtime_error("cannot read the location database '" + path +
                                 "': " + error->message);
    }
    // Owned from here on, so the buffer is freed on the throwing path as well.
    std::unique_ptr<gchar, decltype(&g_free)> text(contents, g_free);

    Walk walk;
    const GMarkupParser parser = {onStart, onEnd, onText, onPassthrough, nullptr};
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &walk, nullptr);
    // The second call reports a document that stops with elements still open. It is skipped after
    // a failed parse, because the error is already set then.
    bool ok = g_markup_parse_context_parse(context, contents, gssize(length), &error) &&
              g_markup_parse_context_end_parse(context, &error);
    g_markup_parse_context_free(context);
    if (!ok) {
        std::unique_ptr<GError, GErrorFree> owned(error);
        throw std::runtime_error("the location database '" + path +
                                 "' is not well-formed: " + error->message);
    }
    // A member of a local object is not moved implicitly on return; without the move the whole
    // list would be copied.
    return std::move(walk.cities);
}
