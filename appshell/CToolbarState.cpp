/*
 * Checks a docking layout text before the frame loads it. StoredLayout reads the profile entry and
 * passes it to Fault, which splits the text at "|", tests the version word and the closing
 * delimiter, and hands each further piece to CheckPane or CheckDockSize. Both answer an empty
 * string for a sound piece and a description otherwise, and the first fault ends the check. The
 * panes and docks seen so far are carried from piece to piece, which is how duplicates and missing
 * panes are found. PaneNames and IsUsable look at the pane names alone.
 */
#include "appshell/CToolbarState.h"

#include "platform/Profile.h"

#include <array>
#include <charconv>
#include <map>
#include <tuple>

namespace brontal {

namespace {

constexpr const char* kEntry = "Layout";
constexpr const char* kVersion = "layout2";
constexpr const char* kDockSize = "dock_size(";

// The docking manager's dock directions and pane state bits.
constexpr long kDockTop = 1;
constexpr long kDockLeft = 4;
constexpr long kDockCentre = 5;
constexpr unsigned kStateFloating = 1u << 0;
constexpr unsigned kStateHidden = 1u << 1;

// The numbers of a pane and their ranges.
struct SNumberKey {
    const char* key;
    long long low;
    long long high;
};
constexpr long long kNoSize = -1; // the docking manager's "not set"
// CheckPane requires each key listed here and derives the expected field count from the array's
// size, so a key added here becomes mandatory in stored layouts.
const std::array<SNumberKey, 16> kNumberKeys = {{
    {"state", 0, 0xFFFFFFFFll},
    {"dir", kDockTop, kDockCentre},
    {"layer", 0, CToolbarState::kMaxDockLayer},
    {"row", 0, CToolbarState::kMaxDockRow},
    {"pos", 0, CToolbarState::kMaxPixels},
    {"prop", 0, CToolbarState::kMaxProportion},
    {"bestw", kNoSize, CToolbarState::kMaxPixels},
    {"besth", kNoSize, CToolbarState::kMaxPixels},
    {"minw", kNoSize, CToolbarState::kMaxPixels},
    {"minh", kNoSize, CToolbarState::kMaxPixels},
    {"maxw", kNoSize, CToolbarState::kMaxPixels},
    {"maxh", kNoSize, CToolbarState::kMaxPixels},
    {"floatx", -CToolbarState::kMaxPixels, CToolbarState::kMaxPixels},
    {"floaty", -CToolbarState::kMaxPixels, CToolbarState::kMaxPixels},
    {"floatw", kNoSize, CToolbarState::kMaxPixels},
    {"floath", kNoSize, CToolbarState::kMaxPixels},
}};

// Splits at the separator; "\|" and "\;" are escaped delimiters and stay
// in their piece. The text after the last separator is the last piece.
std::vector<std::string> Split(const std::string& text, char separator)
{
    // Starting with one empty piece means the result is never empty, so callers may use front()
    // and back() even for an empty text. For example "a\|b|c" gives "a\|b" and "c", and a text
    // ending in the separator gives an empty last piece.
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '|' || text[i + 1] == ';')) {
            pieces.back() += c;
            pieces.back() += text[++i];
        } else if (c == separator) {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    return pieces;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a backslash before "|" or ";" is dropped; any other backslash is kept as an
        // ordinary character.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '|' || text[i + 1] == ';'))
            ++i;
        out += text[i];
    }
    return out;
}

// A whole decimal number, optionally negative, within [low, high].
bool ReadNumber(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that doesn't fit, so "12x" fails on stop and an
    // overflowing number fails on error. A number outside the range has already been written to
    // value, so callers must not use value after a false answer.
    return error == std::errc() && stop == end && value >= low && value <= high;
}

std::string CheckPane(const std::string& piece, const std::set<std::string>& framePanes,
                      const std::set<std::string>& centrePanes, std::set<std::string>& seen)
{
    std::map<std::string, std::string> fields;
    for (const std::string& field : Split(piece, ';')) {
        // The first "=" divides key and value, so a caption may itself contain "=".
        const size_t eq = field.find('=');
        if (eq == std::string::npos)
            return "a pane field without \"=\": \"" + field + "\"";
        const std::string key = field.substr(0, eq);
        if (!fields.emplace(key, field.substr(eq + 1)).second)
            return "the pane field \"" + key + "\" twice";
    }
    const auto name = fields.find("name");
    if (name == fields.end())
        return "a pane without a name";
    // The name is settled before the other fields so that the later messages can say which pane is
    // at fault.
    const std::string paneName = Unescape(name->second);
    if (!framePanes.count(paneName))
        return "the unknown pane \"" + paneName + "\"";
    if (!seen.insert(paneName).second)
        return "the pane \"" + paneName + "\" twice";
    if (!fields.count("caption"))
        return "the pane \"" + paneName + "\" without a caption";
    // Name and caption are known to be present, so 18 fields leave 16 for the numbers. The loop
    // below needs all 16 number keys, which leaves no room for an unknown one.
    if (fields.size() != kNumberKeys.size() + 2)
        return "the pane \"" + paneName + "\" with fields missing or unknown";
    std::map<std::string, long long> numbers;
    for (const SNumberKey& key : kNumberKeys) {
        const auto field = fields.find(key.key);
        long long value = 0;
        if (field == fields.end() || !ReadNumber(field->second, key.low, key.high, value))
            return "the pane \"" + paneName + "\" with no or a bad \"" + key.key + "\"";
        numbers[key.key] = value;
    }
    // The key table limits the value to 32 bits, so the cast loses nothing.
    const unsigned state = unsigned(numbers["state"]);
    if (state & ~CToolbarState::kStateFlags)
        return "the pane \"" + paneName + "\" with unknown state bits";
    const bool centre = centrePanes.count(paneName) != 0;
    if (centre && (numbers["dir"] != kDockCentre || (state & (kStateFloating | kStateHidden))))
        return "the centre pane \"" + paneName + "\" moved, floating or hidden";
    // The key table already holds the direction within 1 to 5, so this refuses just 5, the centre.
    if (!centre && numbers["dir"] > kDockLeft)
        return "the pane \"" + paneName + "\" in the centre";
    return {};
}

std::string CheckDockSize(const std::string& piece, std::set<std::tuple<long long, long long, long long>>& docks)
{
    // "dock_size(<direction>,<layer>,<row>)=<size>"
    const size_t close = piece.find(")=");
    if (close == std::string::npos)
        return "a bad dock size: \"" + piece + "\"";
    // The caller has matched the ten characters of "dock_size(", so the closing bracket lies at 10
    // or later. In "dock_size(1,0,0)=30" it is at 15: the five characters from 10 are "1,0,0" and
    // the size starts at 17.
    const std::vector<std::string> parts = Split(piece.substr(10, close - 10), ',');
    long long dir = 0, layer = 0, row = 0, size = 0;
    if (parts.size() != 3 || !ReadNumber(parts[0], kDockTop, kDockCentre, dir)
        || !ReadNumber(parts[1], 0, CToolbarState::kMaxDockLayer, layer)
        || !ReadNumber(parts[2], 0, CToolbarState::kMaxDockRow, row)
        || !ReadNumber(piece.substr(close + 2), 0, CToolbarState::kMaxPixels, size))
        return "a bad dock size: \"" + piece + "\"";
    // Direction, layer and row identify a dock. The size is not part of the key, so a second entry
    // for the same dock is refused even with another size.
    if (!docks.emplace(dir, layer, row).second)
        return "a dock size twice: \"" + piece + "\"";
    return {};
}

} // namespace

std::vector<std::string> CToolbarState::PaneNames(const std::string& layout)
{
    // "layout2|name=400;caption=File;...|name=401;...|dock_size(1,0,0)=30|"
    std::vector<std::string> names;
    size_t start = 0;
    // A start equal to the size is still valid and gives an empty last part; the next step goes
    // one beyond and ends the loop.
    while (start <= layout.size()) {
        size_t end = layout.find('|', start);
        if (end == std::string::npos)
            end = layout.size();
        const std::string part = layout.substr(start, end - start);
        if (part.rfind("name=", 0) == 0) {
            const size_t semi = part.find(';');
            // In "name=400;caption=File" the semicolon is at 8, so three characters from 5 give
            // "400". Without a semicolon the rest of the part is the name.
            names.push_back(part.substr(5, semi == std::string::npos ? std::string::npos : semi - 5));
        }
        start = end + 1;
    }
    return names;
}

bool CToolbarState::IsUsable(const std::string& layout, const std::set<std::string>& framePanes)
{
    const std::vector<std::string> names = PaneNames(layout);
    // Repeated names count each time towards the seven.
    if (names.size() > 7)
        return false;
    for (const std::string& name : names)
        if (!framePanes.count(name))
            return false;
    return true;
}

std::string CToolbarState::Fault(const std::string& layout, const std::set<std::string>& framePanes,
                                 const std::set<std::string>& centrePanes)
{
    // The cast keeps UTF-8 bytes from 0x80 up from counting as negative, and so as control
    // characters, where char is signed.
    for (const char c : layout)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "a control character";
    std::vector<std::string> pieces = Split(layout, '|');
    if (pieces.front() != kVersion)
        return "not a \"layout2\" text";
    // A text that ends in "|" splits with an empty last piece. That piece is removed below so that
    // the loop can refuse every other empty one.
    if (pieces.size() < 2 || !pieces.back().empty())
        return "text after the last \"|\"";
    pieces.pop_back();
    std::set<std::string> seen;
    std::set<std::tuple<long long, long long, long long>> docks;
    for (size_t i = 1; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        if (piece.empty())
            return "an empty piece";
        const bool dockSize = piece.rfind(kDockSize, 0) == 0;
        // The set gains its first entry with the first sound dock size, so from then on it also
        // marks that the panes are over.
        if (!dockSize && !docks.empty())
            return "a pane after the dock sizes";
        std::string fault = dockSize ? CheckDockSize(piece, docks) : CheckPane(piece, framePanes, centrePanes, seen);
        if (!fault.empty())
            return fault;
    }
    // CheckPane has refused panes the frame doesn't have, so after this loop the layout and the
    // frame hold exactly the same panes.
    for (const std::string& pane : framePanes)
        if (!seen.count(pane))
            return "the pane \"" + pane + "\" missing";
    return {};
}

std::string CToolbarState::StoredLayout(CProfile& profile, const std::set<std::string>& framePanes,
                                        const std::set<std::string>& centrePanes)
{
    const std::string layout = profile.GetProfileString(kToolbarSection, kEntry, "").std();
    if (layout.empty())
        return {};
    if (Fault(layout, framePanes, centrePanes).empty())
        return layout;
    profile.DeleteDamagedEntry(kToolbarSection, kEntry);
    return {};
}

} // namespace brontal
