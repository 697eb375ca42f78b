/*
 * Turns resource text into typed records, line by line, and throws at the first fault. Parse cuts
 * the text at line feeds, LineParser splits a line into tokens, and Cursor hands these out in
 * order while checking kind and range. A header line makes ReadHeader start a new resource; other
 * lines go through ReadBodyLine to the reader that fits the variant held by the latest resource.
 * CheckComplete runs once a resource's lines have ended, since what it requires may stand on any
 * of them. No state outlives a call.
 */
#include <VX/ResourceParser.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace VX {

namespace {

// One piece of a line; kind tells which of word, number and text is filled, and the other two keep
// their defaults.
struct Token {
  enum class Kind { Word, Number, Text };
  Kind kind = Kind::Word;
  std::string word;
  int64_t number = 0;
  std::string text;  // UTF-8, escapes resolved
};

// Ids and item indices are 16-bit in the resource formats; predefined icons are negative.
constexpr int64_t kMaxId = std::numeric_limits<int16_t>::max();
constexpr int64_t kMinId = std::numeric_limits<int16_t>::min();
// Used with both signs, so positions run from -32767 to 32767, while ids may also be -32768.
constexpr int64_t kMaxCoordinate = 32767;

// Splits one line into tokens and words the errors for it. It keeps only a view of the source
// name, so that text must outlive the parser.
class LineParser {
 public:
  LineParser(std::string_view sourceName, int line) : sourceName_(sourceName), line_(line) {}

  [[noreturn]] void Fail(const std::string& problem) const {
    std::string message(sourceName_);
    message += ':' + std::to_string(line_) + ": " + problem;
    QN_THROW(ResourceSyntaxError, message.c_str());
  }

  // A carriage return counts as a blank, so lines ending in CR LF read like those ending in LF. An
  // empty result means a blank line or one with only a comment.
  std::vector<Token> Tokenize(std::string_view line) const {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
      char c = line[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#') {
        break;
      } else if (c == '"') {
        // ReadText and ReadNumber take i by reference and leave it behind their token, which is
        // what moves this loop on.
        tokens.push_back(ReadText(line, i));
      } else if ((c >= '0' && c <= '9') ||
                 (c == '-' && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9')) {
        tokens.push_back(ReadNumber(line, i));
      } else if (IsWordChar(c)) {
        // The number branch comes first, so a word may contain digits but not start with one:
        // item2 is a word, 2item fails in ReadNumber.
        Token token;
        while (i < line.size() && IsWordChar(line[i])) token.word += line[i++];
        tokens.push_back(std::move(token));
      } else {
        Fail(std::string("unexpected character '") + c + "'");
      }
    }
    return tokens;
  }

 private:
  static bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }

  // Starts on the opening quote and ends behind the closing one. Parse has already cut the text at
  // line feeds, so a quoted text cannot span lines; a line break inside it is written as an
  // escape.
  Token ReadText(std::string_view line, size_t& i) const {
    Token token;
    token.kind = Token::Kind::Text;
    ++i;  // opening quote
    while (true) {
      if (i >= line.size()) Fail("text without its closing quote");
      char c = line[i++];
      if (c == '"') break;
      if (c != '\\') {
        token.text += c;
        continue;
      }
      // A backslash at the very end has nothing to escape; this check keeps the next read inside
      // the line.
      if (i >= line.size()) Fail("text without its closing quote");
      char escaped = line[i++];
      switch (escaped) {
        case '\\':
          token.text += '\\';
          break;
        case '"':
          token.text += '"';
          break;
        case 'r':
          token.text += '\r';
          break;
        case 'n':
          token.text += '\n';
          break;
        case 't':
          token.text += '\t';
          break;
        default:
          Fail(std::string("unknown escape \\") + escaped);
      }
    }
    return token;
  }

  // Takes everything up to a blank or #, so 12ab fails as a whole instead of splitting into a
  // number and a word. The sign comes off before the prefix is looked at: -0x10 drops the minus,
  // reads 10 in base 16 and gives -16.
  Token ReadNumber(std::string_view line, size_t& i) const {
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#' && line[i] != '\r') ++i;
    std::string_view digits = line.substr(start, i - start);
    bool negative = !digits.empty() && digits[0] == '-';
    std::string_view body = negative ? digits.substr(1) : digits;
    int base = 10;
    // A bare 0x is too short to count as a prefix; it stays in base 10 and fails below at the x.
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
      base = 16;
      body = body.substr(2);
    }
    int64_t value = 0;
    auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value, base);
    // from_chars stops at the first character it cannot use without reporting an error, so the end
    // must be compared too. The error code covers missing digits and values too large for 64 bits.
    if (error != std::errc() || end != body.data() + body.size()) Fail("'" + std::string(digits) + "' is no number");
    Token token;
    token.kind = Token::Kind::Number;
    token.number = negative ? -value : value;
    return token;
  }

  std::string_view sourceName_;
  int line_;
};

// Reads the tokens of one line from left to right.
class Cursor {
 public:
  // Keeps a reference to the parser, which must outlive the cursor, but owns the tokens.
  Cursor(const LineParser& parser, std::vector<Token> tokens) : parser_(parser), tokens_(std::move(tokens)) {}

  bool AtEnd() const { return next_ >= tokens_.size(); }
  const LineParser& Parser() const { return parser_; }

  std::string Word(const char* what) {
    const Token& token = Take(what);
    if (token.kind != Token::Kind::Word) parser_.Fail(std::string("expected ") + what);
    return token.word;
  }
  // Both bounds are inclusive. Callers cast the result to short, int or uint32_t, and the bounds
  // they pass are what keep those casts lossless.
  int64_t Number(const char* what, int64_t min, int64_t max) {
    const Token& token = Take(what);
    if (token.kind != Token::Kind::Number) parser_.Fail(std::string("expected ") + what);
    if (token.number < min || token.number > max) {
      parser_.Fail(std::string(what) + " " + std::to_string(token.number) + " out of range " + std::to_string(min) +
                   " to " + std::to_string(max));
    }
    return token.number;
  }
  QN::UniString Text(const char* what) {
    const Token& token = Take(what);
    if (token.kind != Token::Kind::Text) parser_.Fail(std::string("expected ") + what + " in double quotes");
    return QN::UniString(std::string_view(token.text));
  }
  // Looks at the next token without taking it, for texts that are optional and lists that carry no
  // count.
  bool NextIsText() const { return !AtEnd() && tokens_[next_].kind == Token::Kind::Text; }
  void ExpectEnd() const {
    if (!AtEnd()) parser_.Fail("unexpected text at the end of the line");
  }

 private:
  // The reference points into tokens_, which does not change after construction, so it stays valid
  // as next_ moves on.
  const Token& Take(const char* what) {
    if (AtEnd()) parser_.Fail(std::string("missing ") + what);
    return tokens_[next_++];
  }

  const LineParser& parser_;
  std::vector<Token> tokens_;
  size_t next_ = 0;
};

short ReadIndex(Cursor& cursor, const char* what) { return static_cast<short>(cursor.Number(what, 1, kMaxId)); }

// Reads one line below a dialog header. The size, position, grow and title lines may come in any
// order, and a repeated one replaces the earlier value; item lines add to the list.
void ReadDialogLine(Cursor& cursor, const std::string& keyword, DialogResource& dialog) {
  if (keyword == "size") {
    dialog.width = static_cast<int>(cursor.Number("width", 0, kMaxCoordinate));
    dialog.height = static_cast<int>(cursor.Number("height", 0, kMaxCoordinate));
  } else if (keyword == "position") {
    int x = static_cast<int>(cursor.Number("x", -kMaxCoordinate, kMaxCoordinate));
    int y = static_cast<int>(cursor.Number("y", -kMaxCoordinate, kMaxCoordinate));
    dialog.position = Point{x, y};
  } else if (keyword == "grow") {
    dialog.grow = static_cast<short>(cursor.Number("grow value", 0, 3));
  } else if (keyword == "title") {
    dialog.title = cursor.Text("title");
  } else if (keyword == "item") {
    ItemResource item;
    item.index = ReadIndex(cursor, "item number");
    // Items are numbered without gaps, so item n is stored at items[n - 1]. With two items read,
    // only item 3 is accepted.
    if (item.index != static_cast<short>(dialog.items.size() + 1)) {
      cursor.Parser().Fail("item " + std::to_string(item.index) + " where item " +
                           std::to_string(dialog.items.size() + 1) + " was expected");
    }
    std::string kindName = cursor.Word("item kind");
    std::optional<ItemKind> kind = ItemKindFromName(kindName);
    if (!kind) cursor.Parser().Fail("unknown item kind '" + kindName + "'");
    item.kind = *kind;
    int x = static_cast<int>(cursor.Number("x", -kMaxCoordinate, kMaxCoordinate));
    int y = static_cast<int>(cursor.Number("y", -kMaxCoordinate, kMaxCoordinate));
    int w = static_cast<int>(cursor.Number("width", 0, kMaxCoordinate));
    int h = static_cast<int>(cursor.Number("height", 0, kMaxCoordinate));
    item.rect = Rect::FromSize(x, y, w, h);
    bool hasText = false;
    // After the fixed fields, the text and the attributes may come in any order until the tokens
    // run out.
    while (!cursor.AtEnd()) {
      if (cursor.NextIsText()) {
        if (hasText) cursor.Parser().Fail("an item has one text");
        item.text = cursor.Text("text");
        hasText = true;
        continue;
      }
      std::string attribute = cursor.Word("item attribute");
      if (attribute == "icon") {
        item.icon = static_cast<ResourceId>(cursor.Number("icon id", kMinId, kMaxId));
      } else if (attribute == "flags") {
        item.flags = static_cast<uint32_t>(cursor.Number("flags", 0, std::numeric_limits<uint32_t>::max()));
      } else if (attribute == "range") {
        int64_t min =
            cursor.Number("minimum", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        // The minimum just read is the lower bound here: range 5 5 passes, range 5 3 fails.
        int64_t max = cursor.Number("maximum", min, std::numeric_limits<int32_t>::max());
        item.range = std::make_pair(static_cast<int32_t>(min), static_cast<int32_t>(max));
      } else if (attribute == "group") {
        item.group = static_cast<short>(cursor.Number("group", 1, kMaxId));
      } else if (attribute == "type") {
        item.controlType = static_cast<short>(cursor.Number("control type", 1, kMaxId));
      } else if (attribute == "style") {
        item.fontStyle = static_cast<short>(cursor.Number("font style", 0, kMaxId));
      } else if (attribute == "entries") {
        // The loop below takes every text that directly follows, so the item's own text cannot
        // stand right behind the entries; it would become one more entry.
        if (!item.entries.empty()) cursor.Parser().Fail("an item has one list of entries");
        while (cursor.NextIsText()) item.entries.push_back(cursor.Text("entry"));
        if (item.entries.empty()) cursor.Parser().Fail("expected entry in double quotes");
      } else if (attribute == "hidden") {
        item.hidden = true;
      } else if (attribute == "disabled") {
        item.disabled = true;
      } else {
        cursor.Parser().Fail("unknown item attribute '" + attribute + "'");
      }
    }
    // These checks wait for the end of the line because attributes may stand anywhere on it. Icon
    // id 0 counts as not given, so an explicit icon 0 is refused for these kinds too.
    if ((item.kind == ItemKind::Icon || item.kind == ItemKind::IconButton) && item.icon == 0) {
      cursor.Parser().Fail("an icon item needs its icon id");
    }
    if (item.kind == ItemKind::UserControl && item.controlType == 0) {
      cursor.Parser().Fail("a user control needs its type");
    }
    if (!item.entries.empty() && item.kind != ItemKind::PopUp) cursor.Parser().Fail("only a pop-up has entries");
    dialog.items.push_back(std::move(item));
  } else {
    cursor.Parser().Fail("unknown dialog line '" + keyword + "'");
  }
  // Catches leftovers on lines with a fixed number of fields; an item line has already used up its
  // tokens.
  cursor.ExpectEnd();
}

void ReadHelpLine(Cursor& cursor, const std::string& keyword, HelpResource& help) {
  if (keyword == "anchor") {
    help.anchor = cursor.Text("anchor");
  } else if (keyword == "item") {
    HelpItemResource item;
    item.index = ReadIndex(cursor, "item number");
    // Unlike dialog items, help items may skip numbers: 2 then 5 passes, 5 then 5 fails.
    if (!help.items.empty() && help.items.back().index >= item.index) {
      cursor.Parser().Fail("help items must be given in rising order");
    }
    while (!cursor.AtEnd()) {
      std::string attribute = cursor.Word("help attribute");
      if (attribute == "anchor") {
        item.anchor = cursor.Text("anchor");
      } else if (attribute == "tooltip") {
        item.tooltip = cursor.Text("tooltip");
      } else {
        cursor.Parser().Fail("unknown help attribute '" + attribute + "'");
      }
    }
    help.items.push_back(std::move(item));
  } else {
    cursor.Parser().Fail("unknown help line '" + keyword + "'");
  }
  cursor.ExpectEnd();
}

void ReadAlertLine(Cursor& cursor, const std::string& keyword, AlertResource& alert) {
  if (keyword == "title") {
    alert.title = cursor.Text("title");
  } else if (keyword == "message") {
    alert.message = cursor.Text("message");
  } else if (keyword == "detail") {
    alert.detail = cursor.Text("detail");
  } else if (keyword == "button") {
    size_t number = static_cast<size_t>(cursor.Number("button number", 1, 3));
    // Buttons may come in any order. An empty text marks a button not yet given, which is why
    // empty texts are refused below: neither this check nor CheckComplete could notice such a
    // button.
    if (!alert.buttons[number - 1].IsEmpty()) cursor.Parser().Fail("button " + std::to_string(number) + " given twice");
    alert.buttons[number - 1] = cursor.Text("button text");
    if (alert.buttons[number - 1].IsEmpty()) cursor.Parser().Fail("a button needs a text");
  } else {
    cursor.Parser().Fail("unknown alert line '" + keyword + "'");
  }
  cursor.ExpectEnd();
}

// ReadBodyLine has checked that number is 1 to kMaxId, so index - 1 cannot wrap and the list stays
// bounded. Gaps are filled with empty strings: after 1 and 2, number 5 grows the list to five
// entries, with 3 and 4 empty.
void ReadStringLine(Cursor& cursor, int64_t number, StringListResource& list) {
  size_t index = static_cast<size_t>(number);
  if (index <= list.items.size()) cursor.Parser().Fail("string numbers must rise");
  list.items.resize(index);
  list.items[index - 1] = cursor.Text("string");
  cursor.ExpectEnd();
}

// Creates a resource from its header line. The record put into data later decides which reader
// ReadBodyLine picks, so type and data must be set to match. The keyword must have passed
// IsHeader, because the last branch takes whatever is left as an icon or picture.
ParsedResource ReadHeader(Cursor& cursor, const std::string& keyword, int line) {
  ParsedResource resource;
  resource.firstLine = line;
  resource.lastLine = line;
  resource.id = static_cast<ResourceId>(cursor.Number("resource id", kMinId, kMaxId));
  if (keyword == "dialog") {
    DialogResource dialog;
    dialog.id = resource.id;
    std::string kind = cursor.Word("panel kind");
    if (kind == "modal")
      dialog.kind = PanelKind::Modal;
    else if (kind == "modeless")
      dialog.kind = PanelKind::Modeless;
    else if (kind == "palette")
      dialog.kind = PanelKind::Palette;
    else if (kind == "page")
      dialog.kind = PanelKind::TabPage;
    else
      cursor.Parser().Fail("unknown panel kind '" + kind + "'");
    resource.type = ResourceType::Dialog;
    resource.data = std::move(dialog);
  } else if (keyword == "help") {
    resource.type = ResourceType::Help;
    resource.data = HelpResource{resource.id, {}, {}};
  } else if (keyword == "alert") {
    AlertResource alert;
    alert.id = resource.id;
    std::string kind = cursor.Word("alert kind");
    if (kind == "error")
      alert.kind = AlertKind::Error;
    else if (kind == "warning")
      alert.kind = AlertKind::Warning;
    else if (kind == "note")
      alert.kind = AlertKind::Note;
    else if (kind == "info")
      alert.kind = AlertKind::Information;
    else
      cursor.Parser().Fail("unknown alert kind '" + kind + "'");
    resource.type = ResourceType::Alert;
    resource.data = std::move(alert);
  } else if (keyword == "strings") {
    resource.type = ResourceType::StringList;
    resource.data = StringListResource{resource.id, {}};
  } else {
    ImageResource image;
    image.id = resource.id;
    image.width = static_cast<int>(cursor.Number("width", 1, kMaxCoordinate));
    image.height = static_cast<int>(cursor.Number("height", 1, kMaxCoordinate));
    if (cursor.NextIsText()) image.description = cursor.Text("description");
    resource.type = keyword == "icon" ? ResourceType::Icon : ResourceType::Picture;
    resource.data = std::move(image);
  }
  cursor.ExpectEnd();
  return resource;
}

// A keyword added here also needs its branch in ReadHeader, or it is read as a picture. No body
// line may start with one of these words, since Parse looks for headers first.
bool IsHeader(const std::string& keyword) {
  return keyword == "dialog" || keyword == "help" || keyword == "alert" || keyword == "strings" || keyword == "icon" ||
         keyword == "picture";
}

void ReadBodyLine(Cursor& cursor, const Token& first, ParsedResource& resource) {
  // String lists come first because theirs are the only body lines that start with a number.
  if (auto* list = std::get_if<StringListResource>(&resource.data)) {
    if (first.kind != Token::Kind::Number || first.number < 1 || first.number > kMaxId) {
      cursor.Parser().Fail("a string line starts with its number");
    }
    ReadStringLine(cursor, first.number, *list);
    return;
  }
  if (first.kind != Token::Kind::Word) cursor.Parser().Fail("a line starts with a keyword");
  if (auto* dialog = std::get_if<DialogResource>(&resource.data)) {
    ReadDialogLine(cursor, first.word, *dialog);
  } else if (auto* help = std::get_if<HelpResource>(&resource.data)) {
    ReadHelpLine(cursor, first.word, *help);
  } else if (auto* alert = std::get_if<AlertResource>(&resource.data)) {
    ReadAlertLine(cursor, first.word, *alert);
  } else {
    cursor.Parser().Fail("icons and pictures are one line each");
  }
}

// Reports faults at the header's line, since something missing has no line of its own.
// ReadDialogLine lets a zero size through, so "size 0 100" is refused here.
void CheckComplete(const ParsedResource& resource, std::string_view sourceName) {
  LineParser parser(sourceName, resource.firstLine);
  if (const auto* dialog = std::get_if<DialogResource>(&resource.data)) {
    if (dialog->width == 0 || dialog->height == 0) parser.Fail("a dialog needs its size");
  } else if (const auto* alert = std::get_if<AlertResource>(&resource.data)) {
    const bool anyButton = std::any_of(std::begin(alert->buttons), std::end(alert->buttons),
                                       [](const QN::UniString& button) { return !button.IsEmpty(); });
    if (!anyButton) parser.Fail("an alert needs at least one button");
  }
}

}  // namespace

std::vector<ParsedResource> ResourceParser::Parse(std::string_view text, std::string_view sourceName) {
  std::vector<ParsedResource> resources;
  int lineNumber = 0;
  size_t start = 0;
  // With <=, an empty text or one ending in a line feed gives a last empty line, which is skipped.
  // The final line sets start to size + 1, which ends the loop: for a size of 3, start becomes 4.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines are skipped, so messages give the true line in the text.
    ++lineNumber;

    LineParser parser(sourceName, lineNumber);
    std::vector<Token> tokens = parser.Tokenize(line);
    if (tokens.empty()) continue;
    // Copied, because erasing the front token destroys the original; the cursor then starts behind
    // the keyword or number.
    Token first = tokens.front();
    tokens.erase(tokens.begin());
    Cursor cursor(parser, std::move(tokens));
    if (first.kind == Token::Kind::Word && IsHeader(first.word)) {
      // A new header is what ends the resource before it, so that one is checked now; the last one
      // is checked after the loop.
      if (!resources.empty()) CheckComplete(resources.back(), sourceName);
      resources.push_back(ReadHeader(cursor, first.word, lineNumber));
      continue;
    }
    if (resources.empty()) parser.Fail("a resource starts with its header line");
    ReadBodyLine(cursor, first, resources.back());
    // Blank and comment lines never get here, so lastLine is the last line that holds content.
    resources.back().lastLine = lineNumber;
  }
  if (!resources.empty()) CheckComplete(resources.back(), sourceName);
  return resources;
}

ParsedResource ResourceParser::ParseOne(std::string_view text, std::string_view sourceName) {
  std::vector<ParsedResource> resources = Parse(text, sourceName);
  // Counts resources in the whole text, so this message carries no line number.
  if (resources.size() != 1) {
    std::string message(sourceName);
    message += ": expected one resource, found " + std::to_string(resources.size());
    QN_THROW(ResourceSyntaxError, message.c_str());
  }
  // front() is a reference into a local vector; without std::move the resource would be copied.
  return std::move(resources.front());
}

}  // namespace VX
