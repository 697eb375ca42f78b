#include "Monitoring/LogText.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && !defined(__clang__)
#include <immintrin.h>
#endif

namespace {

constexpr size_t kNotFound = std::u16string_view::npos;

// The byte search of the C library is many times faster than a loop over code units; a byte hit counts only
// where the whole code unit is a line feed.
size_t FindLineFeed(std::u16string_view text, size_t from) {
  const char* bytes = reinterpret_cast<const char*>(text.data());
  const size_t size = text.size() * sizeof(char16_t);
  for (size_t at = from * sizeof(char16_t); at < size;) {
    const void* hit = std::memchr(bytes + at, '\n', size - at);
    if (hit == nullptr) return kNotFound;
    const size_t unit = static_cast<size_t>(static_cast<const char*>(hit) - bytes) / sizeof(char16_t);
    if (text[unit] == u'\n') return unit;
    at = (unit + 1) * sizeof(char16_t);
  }
  return kNotFound;
}

// The first position at or after `from` where `separator` starts in `line`, or npos. Fields are short, so the
// search looks at eight units in one vector compare for the separator's first unit, and at the rest of the
// separator only where that unit is, without the call and the loop per unit of a general search.
// REQUIRES: `separator` is not empty; from <= line.size().
size_t FindFieldSeparator(std::u16string_view line, std::u16string_view separator, size_t from) {
  if (separator.size() > line.size()) return kNotFound;
  // One past the last position a separator can start at.
  const size_t end = line.size() - separator.size() + 1;
  const auto startsAt = [&](size_t at) { return line.substr(at, separator.size()) == separator; };
  size_t at = from;
#if defined(__SSE2__)
  constexpr size_t kUnits = sizeof(__m128i) / sizeof(char16_t);
  const __m128i first = _mm_set1_epi16(static_cast<int16_t>(separator.front()));
  for (; at + kUnits <= end; at += kUnits) {
    __m128i units;
    std::memcpy(&units, line.data() + at, sizeof(units));
    // Two bits per unit equal to the first; each round clears both bits of the lowest such unit.
    for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, first))); hits != 0;
         hits &= hits - 1) {
      const size_t hit = at + static_cast<size_t>(std::countr_zero(hits)) / 2;
      if (startsAt(hit)) return hit;
      hits &= hits - 1;
    }
  }
#endif
  for (; at < end; ++at) {
    if (line[at] == separator.front() && startsAt(at)) return at;
  }
  return kNotFound;
}

size_t SkipLineFeeds(std::u16string_view text, size_t from) {
  while (from < text.size() && text[from] == u'\n') ++from;
  return from;
}

// The search looks at this many positions at once: enough for whole vectors of units, few enough that a block
// holding a near miss costs little to look through.
constexpr size_t kBlock = 64;

// Whether some position of the block at `units` starts a window whose first and last units are those of
// `part`. One loop without a way out, so that the compiler compares whole vectors of units at a time.
// REQUIRES: `part` is not empty; kBlock + part.size() - 1 units can be read at `units`.
bool BlockMayHoldMatch(const char16_t* units, std::u16string_view part) {
  const char16_t first = part.front();
  const char16_t last = part.back();
  const char16_t* lasts = units + part.size() - 1;
  // As wide as a unit, so that the vectors hold as many flags as units.
  uint16_t any = 0;
  for (size_t i = 0; i < kBlock; ++i) any |= static_cast<uint16_t>((units[i] == first) & (lasts[i] == last));
  return any != 0;
}

// The first block start from `at` on, in steps of kBlock, whose block may hold a match; the first start whose
// block would pass `end` when none may.
// REQUIRES: `part` is not empty; end + part.size() - 1 <= the units that can be read at `text`.
size_t NextBlockMayHoldMatch(const char16_t* text, std::u16string_view part, size_t at, size_t end) {
  for (; at + kBlock <= end; at += kBlock) {
    if (BlockMayHoldMatch(text + at, part)) return at;
  }
  return at;
}

#if defined(__x86_64__) && !defined(__clang__)
// The same in the 256-bit vectors of processors that have them. A block is looked through for the first unit
// alone, 16 units a compare, and for the last unit too only when the first is in it: a block without the first
// unit then costs little more than reading it, where comparing both units in every block took about a seventh
// longer over a long log. Clang builds (the fuzzing build among them) keep the form above, so that the fuzzing
// checks it while the tests of the other builds check this one.
[[gnu::target("avx2")]] size_t NextBlockMayHoldMatchAvx2(const char16_t* text, std::u16string_view part, size_t at,
                                                         size_t end) {
  constexpr size_t kUnits = sizeof(__m256i) / sizeof(char16_t);
  constexpr size_t kVectors = kBlock / kUnits;
  const __m256i first = _mm256_set1_epi16(static_cast<int16_t>(part.front()));
  const __m256i last = _mm256_set1_epi16(static_cast<int16_t>(part.back()));
  const size_t lastOffset = part.size() - 1;
  for (; at + kBlock <= end; at += kBlock) {
    const char16_t* units = text + at;
    __m256i firsts[kVectors];
    __m256i any = _mm256_setzero_si256();
    for (size_t i = 0; i < kVectors; ++i) {
      const __m256i read = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + i * kUnits));
      firsts[i] = _mm256_cmpeq_epi16(read, first);
      any = _mm256_or_si256(any, firsts[i]);
    }
    if (_mm256_testz_si256(any, any) != 0) continue;
    any = _mm256_setzero_si256();
    for (size_t i = 0; i < kVectors; ++i) {
      const __m256i read = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + lastOffset + i * kUnits));
      any = _mm256_or_si256(any, _mm256_and_si256(firsts[i], _mm256_cmpeq_epi16(read, last)));
    }
    if (_mm256_testz_si256(any, any) == 0) return at;
  }
  return at;
}
#endif

// The first block that may hold a match, in the widest vectors the processor has.
size_t NextCandidateBlock(const char16_t* text, std::u16string_view part, size_t at, size_t end) {
#if defined(__x86_64__) && !defined(__clang__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return NextBlockMayHoldMatchAvx2(text, part, at, end);
#endif
  return NextBlockMayHoldMatch(text, part, at, end);
}

// The first position in [at, stop) where `part` starts, or npos.
// REQUIRES: `part` is not empty; stop + part.size() - 1 <= text.size().
size_t FindMatchBetween(std::u16string_view text, std::u16string_view part, size_t at, size_t stop) {
  for (; at < stop; ++at) {
    if (text[at] == part.front() && text.compare(at, part.size(), part) == 0) return at;
  }
  return kNotFound;
}

// Where the line that holds position `at` is likely to be, after `from`. The lines of a log are of about one
// length, so the mean length of those from `from` on puts it within a few lines: a search from there reads a cache
// line or two of the lines, where one from `from` reads one per doubling step.
// REQUIRES: from < lines.size(); lines[from] ends before `at`.
size_t GuessLineAt(const std::vector<LogLine>& lines, size_t from, size_t at) {
  const size_t start = lines[from].start;
  const size_t units = std::max<size_t>(lines.back().start + lines.back().length - start, 1);
  const double linesPast =
      static_cast<double>(at - start) / static_cast<double>(units) * static_cast<double>(lines.size() - from);
  const double guess = std::min(static_cast<double>(from) + linesPast, static_cast<double>(lines.size()));
  return std::max(static_cast<size_t>(guess), from + 1);
}

// Below this many units a stretch is searched sooner than a search thread is woken for it.
constexpr size_t kUnitsPerRange = size_t{1} << 20;

// Below this many units (about 16 MB, searched in under 3 ms at the 3 units a nanosecond one thread searches) a
// text is searched on the calling thread alone: on a busy machine the search threads may come only after other
// work's time slices, and waiting for them then costs more than the search itself.
constexpr size_t kUnitsSearchedAlone = size_t{8} << 20;

// A text is cut into this many stretches per processor at most, so that a thread woken late, or kept from a
// processor by other work, leaves its share to the others instead of holding up the end of the search.
constexpr size_t kRangesPerProcessor = 4;

// How long a search thread waits for the next search before it ends: the filters of one look at a log come
// within that, so only the first of them pays for starting the threads.
constexpr int64_t kSearchThreadKeepAliveMs = 300000;

// The first line of each of `ranges` stretches of about equal length, cut at line ends, then lines.size().
// Stretches may be empty when lines are long.
std::vector<size_t> RangeBounds(std::u16string_view text, const std::vector<LogLine>& lines, size_t ranges) {
  std::vector<size_t> bounds{0};
  for (size_t range = 1; range < ranges; ++range) {
    const size_t cut = text.size() / ranges * range;
    const auto startsBefore = [cut](const LogLine& line) { return line.start < cut; };
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(bounds.back());
    bounds.push_back(static_cast<size_t>(std::partition_point(first, lines.end(), startsBefore) - lines.begin()));
  }
  bounds.push_back(lines.size());
  return bounds;
}

// Asked of the system once: the answer reads a system file.
size_t Processors() {
  static const size_t processors = std::max<size_t>(1, std::thread::hardware_concurrency());
  return processors;
}

// The threads that search stretches beside the calling threads, shared by every search of the process. Starting
// a thread costs its starter about as much as searching a stretch, so they are kept between searches. Never
// destroyed, since a search on a thread still running at exit may reach it; its threads are stopped when the
// static objects are destroyed, so that none is left then, and a search after that finds it refusing work and
// searches alone.
QN::PooledExecutor& SearchThreads() {
  static auto* const threads =
      new QN::PooledExecutor(0, static_cast<int32_t>(std::max<size_t>(1, Processors() - 1)), kSearchThreadKeepAliveMs);
  static struct StopAtExit {
    ~StopAtExit() {
      threads->Shutdown();
      threads->WaitTermination(/*interruptible=*/false);
    }
  } stop;
  return *threads;
}

// The stretches of one search, taken one at a time by the calling thread and the search threads until none is
// left. A thread reads the caller's data only while it holds a stretch it took, and the caller waits until
// every taken stretch is given back: a search thread that comes after the last stretch was taken leaves without
// reading anything, so the caller never waits for a thread that was slow to wake.
//
// Thread rules: any thread.
class StretchClaims {
 public:
  // `search` searches one stretch.
  StretchClaims(size_t ranges, std::function<void(size_t)> search) : ranges_(ranges), search_(std::move(search)) {}

  // Searches the stretches not yet taken, one at a time, until none is left.
  void SearchUntaken() {
    for (size_t range; (range = Take()) < ranges_;) {
      const QN::ScopeExit giveBack([this] { GiveBack(); });
      search_(range);
    }
  }

  // Lets no further stretch be taken and waits until every one taken is given back.
  void CloseAndWait() {
    QN::Synchronized hold(lock_);
    next_ = ranges_;
    while (held_ > 0) givenBack_.Wait(/*interruptible=*/false);
  }

 private:
  // The next stretch, now held by the caller; ranges_ when every one is taken.
  size_t Take() {
    QN::Synchronized hold(lock_);
    if (next_ == ranges_) return ranges_;
    ++held_;
    return next_++;
  }

  void GiveBack() {
    QN::Synchronized hold(lock_);
    if (--held_ == 0) givenBack_.NotifyAll();
  }

  const size_t ranges_;
  const std::function<void(size_t)> search_;
  QN::Lock lock_;
  QN::Condition givenBack_{lock_};
  size_t next_ QN_GUARDED_BY(lock_) = 0;
  size_t held_ QN_GUARDED_BY(lock_) = 0;
};

}  // namespace

void FindLogLines(std::u16string_view text, std::vector<LogLine>& lines) {
  lines.clear();
  size_t start = 0;
  if (!text.empty() && text[0] == u'\n') {
    lines.push_back(LogLine());
    start = SkipLineFeeds(text, 0);
  }
  while (start < text.size()) {
    const size_t end = FindLineFeed(text, start);
    if (end == kNotFound) {
      lines.push_back(LogLine{start, text.size() - start});
      return;
    }
    lines.push_back(LogLine{start, end - start});
    start = SkipLineFeeds(text, end);
  }
}

void SplitLogLines(const QN::UniString& data, QN::Array<QN::UniString>& lines) {
  const std::u16string_view text = data.GetContent();
  std::vector<LogLine> found;
  FindLogLines(text, found);
  lines.Clear();
  for (const LogLine& line : found) lines.Push(QN::UniString(text.substr(line.start, line.length)));
}

void SplitLogFields(const QN::UniString& line, const QN::UniString& separator, QN::Array<QN::UniString>& fields) {
  SplitLogFieldsOf(line.GetContent(), separator.GetContent(), fields);
}

void SplitLogFieldsOf(std::u16string_view line, std::u16string_view separator, QN::Array<QN::UniString>& fields) {
  fields.Clear();
  size_t start = 0;
  for (size_t found; (found = FindFieldSeparator(line, separator, start)) != kNotFound;
       start = found + separator.size()) {
    fields.Push(QN::UniString(line.substr(start, found - start)));
  }
  fields.Push(QN::UniString(line.substr(start)));
}

size_t FindInLogText(std::u16string_view text, std::u16string_view part, size_t from) {
  if (from > text.size()) return kNotFound;
  if (part.empty()) return from;
  if (part.size() > text.size() - from) return kNotFound;
  // One past the last position a match can start at.
  const size_t end = text.size() - part.size() + 1;
  size_t at = from;
  while ((at = NextCandidateBlock(text.data(), part, at, end)) + kBlock <= end) {
    const size_t found = FindMatchBetween(text, part, at, at + kBlock);
    if (found != kNotFound) return found;
    at += kBlock;
  }
  return FindMatchBetween(text, part, at, end);
}

size_t FirstLineEndingAtOrAfter(const std::vector<LogLine>& lines, size_t from, size_t end) {
  const auto endsBefore = [end](const LogLine& line) { return line.start + line.length < end; };
  if (from >= lines.size() || !endsBefore(lines[from])) return from;
  // Doubling steps away from a guess find a stretch that holds the line; halving ones find it in the stretch.
  const size_t guess = GuessLineAt(lines, from, end);
  size_t low = guess;
  size_t high = guess;
  size_t step = 1;
  if (guess < lines.size() && endsBefore(lines[guess])) {
    for (low = guess + 1; low + step <= lines.size() && endsBefore(lines[low + step - 1]); step *= 2) low += step;
    high = std::min(low + step, lines.size());
  } else {
    for (; high > from + step && !endsBefore(lines[high - step]); step *= 2) high -= step;
    low = high > from + step ? high - step + 1 : from + 1;
  }
  const auto first = lines.begin() + static_cast<std::ptrdiff_t>(low);
  const auto last = lines.begin() + static_cast<std::ptrdiff_t>(high);
  return static_cast<size_t>(std::partition_point(first, last, endsBefore) - lines.begin());
}

size_t FindLogMatchesPerLine(std::u16string_view text, std::u16string_view part, size_t from, size_t* at,
                             size_t& count) {
  for (count = 0; count < kLogMatchBatch; ++count) {
    const size_t found = FindInLogText(text, part, from);
    if (found == kNotFound) return kNotFound;
    at[count] = found;
    // The line goes on to the next line feed, where no match starts.
    from = FindLineFeed(text, found + part.size());
    if (from == kNotFound) {
      ++count;
      return kNotFound;
    }
  }
  return from;
}

void LogLinesHoldingMatches(const std::vector<LogLine>& lines, size_t from, size_t partSize, size_t* at, size_t count) {
  if (from >= lines.size()) {
    std::fill(at, at + count, lines.size());
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if (lines[from].start + lines[from].length < at[i] + partSize) {
      __builtin_prefetch(&lines[std::min(GuessLineAt(lines, from, at[i] + partSize), lines.size() - 1)]);
    }
  }
  for (size_t i = 0; i < count; ++i) {
    from = FirstLineEndingAtOrAfter(lines, from, at[i] + partSize);
    at[i] = from++;
  }
}

std::vector<uint32_t> LogLinesContaining(std::u16string_view text, const std::vector<LogLine>& lines,
                                         std::u16string_view part, size_t ranges) {
  const std::vector<size_t> bounds = RangeBounds(text, lines, ranges);
  // A stretch's lines and whether its search ended: written by the one thread that took the stretch, and read
  // once every search thread is done with this search.
  struct Stretch {
    std::vector<uint32_t> lines;
    bool done = false;
  };
  std::vector<Stretch> stretches(ranges);
  const auto search = [&](size_t range) {
    Stretch& stretch = stretches[range];
    stretch.lines.clear();
    ForEachLogLineContainingIn(text, lines, bounds[range], bounds[range + 1], part,
                               [&stretch](size_t line) { stretch.lines.push_back(static_cast<uint32_t>(line)); });
    stretch.done = true;
  };
  // Shared with the search threads, which may come to it after this call returned.
  const auto claims = std::make_shared<StretchClaims>(ranges, search);
  {
    // The search threads read the caller's text and write its stretches: they are done before the block is,
    // also when the calling thread's own search throws.
    const QN::ScopeExit waitForThreads([&claims] { claims->CloseAndWait(); });
    for (size_t helper = 1; helper < std::min(ranges, Processors()); ++helper) {
      if (!SearchThreads().Execute(QN::RunnableTask::FromFunction([claims] { claims->SearchUntaken(); }))) break;
    }
    claims->SearchUntaken();
  }
  std::vector<uint32_t> rows;
  for (size_t range = 0; range < ranges; ++range) {
    if (!stretches[range].done) search(range);
    rows.insert(rows.end(), stretches[range].lines.begin(), stretches[range].lines.end());
  }
  return rows;
}

size_t LogSearchRangesFor(size_t units) {
  if (units < kUnitsSearchedAlone) return 1;
  return std::clamp<size_t>(units / kUnitsPerRange, 1, Processors() * kRangesPerProcessor);
}

QN::UniString LogFieldOr(const QN::Array<QN::UniString>& fields, size_t field) {
  return field < fields.GetSize() ? fields[field] : QN::UniString();
}
