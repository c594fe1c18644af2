#include "engine/content/ContentJson.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

namespace host {
namespace {

using nlohmann::json;

// How far the parser has read, for naming the line of a problem found between tokens.
struct Progress {
  const char* begin = nullptr;
  const char* furthest = nullptr;
};

// A plain character iterator that records how far it got; nlohmann reads its input through it.
class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* at, Progress* progress) : at_(at), progress_(progress) {}
  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    // The parser reads once, forwards, through one iterator: where it stands is how far it got.
    progress_->furthest = ++at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const TrackingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  Progress* progress_;
};

// Line numbers of offsets that only grow (or nearly: each question starts where the last ended
// when it can), so naming the lines of many problems stays linear.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : text_(text) {}
  int LineAt(std::size_t offset) {
    offset = std::min(offset, text_.size());
    if (offset < counted_) {
      counted_ = 0;
      line_ = 1;
    }
    line_ += static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(counted_),
                                         text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    counted_ = offset;
    return line_;
  }

 private:
  std::string_view text_;
  std::size_t counted_ = 0;
  int line_ = 1;
};

constexpr std::size_t kMaxErrorBytes = 160;

// The longest prefix of s up to max bytes that does not split a UTF-8 character.
std::size_t CharacterBoundary(std::string_view s, std::size_t max) {
  if (max >= s.size()) return s.size();
  // Continuation bytes are 10xxxxxx.
  while (max > 0 && (static_cast<unsigned char>(s[max]) & 0xC0) == 0x80) --max;
  return max;
}

// Builds the value like nlohmann's own DOM parser, with the limits checked on the way.
class GuardedBuilder {
 public:
  GuardedBuilder(std::string_view text, const JsonLimits& limits, Progress& progress, ParsedJson& out)
      : limits_(limits), progress_(progress), lines_(text), out_(out) {}

  const std::string& error() const { return error_; }

  bool null() { return Add(json(nullptr)); }
  bool boolean(bool b) { return Add(json(b)); }
  bool number_integer(json::number_integer_t n) { return Add(json(n)); }
  bool number_unsigned(json::number_unsigned_t n) { return Add(json(n)); }
  bool number_float(json::number_float_t n, const json::string_t&) { return Add(json(n)); }
  // Copied, not taken: the lexer reads the next token into the same buffer, which keeps its room.
  bool string(json::string_t& s) { return Add(json(s)); }
  bool binary(json::binary_t& b) { return Add(json::binary(std::move(b))); }

  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(json::string_t& k) {
    Frame& top = stack_.back();
    if (++top.members > limits_.maxMembers)
      return Fail(fmt::format("an object has more than {} members", limits_.maxMembers));
    // The member's place is made here, in one look-up; a duplicate's is the earlier one, which
    // its value then replaces.
    const auto made = top.value->get_ref<json::object_t&>().try_emplace(k);
    if (!made.second) {
      if (out_.duplicates.size() < kMaxReportedDuplicates) out_.duplicates.push_back({LineNow(), k});
      ++out_.duplicateCount;
    }
    member_ = &made.first->second;
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag;
    // messages that carry no position get the line.
    std::string what = e.what();
    if (const std::size_t close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    if (const std::size_t at = what.find(" at line "); at != std::string::npos) {
      what = what.substr(at + 4);  // "line 3, column 5: ..."
    } else {
      what = fmt::format("line {}: {}", lines_.LineAt(position > 0 ? position - 1 : 0), what);
    }
    // The token nlohmann quotes can be a whole long string of the text.
    if (what.size() > kMaxErrorBytes) {
      what.resize(CharacterBoundary(what, kMaxErrorBytes));
      what += "...";
    }
    error_ = std::move(what);
    return false;
  }

 private:
  struct Frame {
    json* value;
    std::size_t members;
  };

  int LineNow() {
    const auto read = static_cast<std::size_t>(progress_.furthest - progress_.begin);
    // The last character read is the one that ended the token.
    return lines_.LineAt(read > 0 ? read - 1 : 0);
  }

  bool Fail(std::string what) {
    error_ = fmt::format("line {}: {}", LineNow(), what);
    return false;
  }

  // Places v where the parse stands; the slot it went into, or none when a limit was hit.
  json* Place(json&& v) {
    if (++values_ > limits_.maxValues) {
      Fail(fmt::format("the text holds more than {} values", limits_.maxValues));
      return nullptr;
    }
    if (stack_.empty()) {
      out_.doc = std::move(v);
      return &out_.doc;
    }
    Frame& top = stack_.back();
    if (top.value->is_array()) {
      if (++top.members > limits_.maxMembers) {
        Fail(fmt::format("a list has more than {} elements", limits_.maxMembers));
        return nullptr;
      }
      top.value->push_back(std::move(v));
      return &top.value->back();
    }
    *member_ = std::move(v);
    return member_;
  }

  bool Add(json&& v) { return Place(std::move(v)) != nullptr; }

  bool Open(json&& empty) {
    if (static_cast<int>(stack_.size()) >= limits_.maxDepth)
      return Fail(fmt::format("lists and objects nest deeper than {} levels", limits_.maxDepth));
    json* slot = Place(std::move(empty));
    if (!slot) return false;
    stack_.push_back({slot, 0});
    return true;
  }

  bool Close() {
    stack_.pop_back();
    return true;
  }

  const JsonLimits& limits_;
  Progress& progress_;
  LineCounter lines_;
  ParsedJson& out_;
  std::vector<Frame> stack_;
  json* member_ = nullptr;  // the place of the object member whose key came last
  std::size_t values_ = 0;
  std::string error_;
};

}  // namespace

std::optional<ParsedJson> ParseJsonGuarded(std::string_view text, std::string& why, const JsonLimits& limits) {
  ParsedJson out;
  Progress progress{text.data(), text.data()};
  try {
    GuardedBuilder builder(text, limits, progress, out);
    const bool ok = json::sax_parse(TrackingIterator(text.data(), &progress),
                                    TrackingIterator(text.data() + text.size(), &progress), &builder);
    if (!ok) {
      why = builder.error().empty() ? "the text could not be parsed" : builder.error();
      return std::nullopt;
    }
  } catch (const std::bad_alloc&) {
    why = fmt::format("the text ({} bytes) is too large to parse", text.size());
    return std::nullopt;
  } catch (const json::exception& e) {
    // The builder's own operations are on values of known types; this is a last guard.
    why = e.what();
    return std::nullopt;
  }
  return out;
}

std::string QuotedExcerpt(std::string_view s, std::size_t max) {
  const std::size_t cut = CharacterBoundary(s, max);
  std::string out = json(std::string(s.substr(0, cut))).dump(-1, ' ', false, json::error_handler_t::replace);
  if (cut < s.size()) out.insert(out.size() - 1, "...");
  return out;
}

std::vector<std::string> DuplicateMessages(const ParsedJson& parsed) {
  std::vector<std::string> out;
  for (const JsonDuplicate& d : parsed.duplicates)
    out.push_back(fmt::format("line {}: the member {} is given twice in one object", d.line, QuotedExcerpt(d.key)));
  if (parsed.duplicateCount > parsed.duplicates.size())
    out.push_back(fmt::format("{} more members are given twice", parsed.duplicateCount - parsed.duplicates.size()));
  return out;
}

}  // namespace host
