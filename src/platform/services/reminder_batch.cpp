/*
 * Stores a batch of reminders as text, one line each with due time, title and message between
 * tabs, and decides which of them a fired timer may show. A timer carries only a place in the
 * batch, so read gives back the whole batch or nothing: skipping a bad line would shift the places
 * after it.
 */
#include "platform/services/reminder_batch.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/base/log.h"

namespace nimbrel::platform {

namespace {

// A timer may fire a little before its minute; anything earlier is not this batch's.
constexpr int64_t kEarlySeconds = 120;

// One field of a line: tabs, line breaks and backslashes are escaped.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// A backslash at the very end stands for itself, and an unknown escape gives its second character,
// which is also how a doubled backslash becomes one.
std::string unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// Starts with one empty field, so two tabs give three fields even when the message is empty.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

}  // namespace

bool ReminderBatch::write(const std::string& path, const std::vector<KeptReminder>& batch) {
  std::ostringstream text;
  for (const KeptReminder& r : batch)
    text << r.dueUtc << '\t' << escaped(r.title) << '\t' << escaped(r.message) << '\n';
  // The text goes to a neighbour in the same folder first, so the rename replaces the old file
  // whole and a failed write leaves it as it was.
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    out << text.str();
    out.flush();
    if (!out) {
      Log::warning("cannot write the reminders to '" + part + "'");
      std::remove(part.c_str());
      return false;
    }
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    Log::warning("cannot put the reminders at '" + path + "': " + std::strerror(errno));
    std::remove(part.c_str());
    return false;
  }
  return true;
}

std::vector<KeptReminder> ReminderBatch::read(const std::string& path) {
  std::vector<KeptReminder> batch;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = fields(line);
    KeptReminder r;
    if (f.size() != 3) return {};
    auto [end, ec] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), r.dueUtc);
    if (ec != std::errc() || end != f[0].data() + f[0].size()) return {};
    r.title = unescaped(f[1]);
    r.message = unescaped(f[2]);
    batch.push_back(std::move(r));
  }
  return batch;
}

std::optional<KeptReminder> ReminderBatch::toShow(const std::vector<KeptReminder>& batch,
                                                  size_t index, int64_t nowUtc) {
  if (index >= batch.size()) return std::nullopt;
  const KeptReminder& mine = batch[index];
  if (mine.dueUtc > nowUtc + kEarlySeconds) return std::nullopt;
  // With due times 100, 200 and 900 and now 250, the limit is 370: index 0 gives way to the 200,
  // index 1 shows, and index 2 was turned away above.
  for (size_t i = 0; i < batch.size(); ++i) {
    const KeptReminder& other = batch[i];
    if (i == index || other.dueUtc > nowUtc + kEarlySeconds) continue;
    // A later one has come due too: that one shows; of equal times, the last in the batch.
    if (other.dueUtc > mine.dueUtc || (other.dueUtc == mine.dueUtc && i > index))
      return std::nullopt;
  }
  return mine;
}

}  // namespace nimbrel::platform
