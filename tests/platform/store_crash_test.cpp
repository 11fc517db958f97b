// Crash safety: a child process writes and removes streams and reports every
// change to the parent through a pipe, once before making it and once when the
// store has acknowledged it; the parent kills it with SIGKILL at a random
// moment, reopens the store and finds each stream exactly as the last
// acknowledged change left it (or as the one change in flight left it), every
// stream whole, and the store sound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>

#include "hpf/storefile.h"
#include "store_test_support.h"

using namespace storetest;
using kbu::OUString;

namespace {

constexpr int kNames = 40;  // stream k lives in the root (even k) or in "d" (odd k)

struct Change {
  uint32_t name;
  uint32_t seq;
  uint32_t removed;
  uint32_t done;  // 0: about to be made, 1: acknowledged
};

uint32_t checksum(const std::string& s, size_t from) {
  uint32_t h = 2166136261u;
  for (size_t i = from; i < s.size(); ++i) h = (h ^ static_cast<uint8_t>(s[i])) * 16777619u;
  return h;
}

// A self-describing record: name, sequence number, length and checksum.
std::string content(uint32_t name, uint32_t seq, size_t len) {
  std::string s(16, '\0');
  s += pattern(len, seq * 64 + name);
  uint32_t head[4] = {name, seq, static_cast<uint32_t>(len), checksum(s, 16)};
  std::memcpy(s.data(), head, sizeof head);
  return s;
}

// Checks a stored record; *seq gets its sequence number.
::testing::AssertionResult whole(const std::string& s, uint32_t name, uint32_t* seq) {
  uint32_t head[4];
  if (s.size() < 16) return ::testing::AssertionFailure() << "short record " << s.size();
  std::memcpy(head, s.data(), sizeof head);
  *seq = head[1];
  if (head[0] != name || head[2] != s.size() - 16 || head[3] != checksum(s, 16))
    return ::testing::AssertionFailure() << "torn record of stream " << name;
  return ::testing::AssertionSuccess();
}

OUString nameOf(uint32_t k) { return U("s" + std::to_string(k)); }

// The child: changes streams until it is killed. Never returns.
[[noreturn]] void writer(const std::string& path, int ackFd, uint32_t firstSeq, uint32_t seed,
                         HpfDurability durability) {
  std::mt19937 rng(seed);
  HpfStoreFile f;
  f.setDurability(durability);
  if (f.initialize(path, 3, 1024) != ktlb::kOk) _exit(3);
  auto root = f.getRootDirectory();
  HpfStoreDirectoryRef d;
  if (root->createDirectory(d, OUString(), U("d"), 3) != ktlb::kOk) _exit(4);
  for (uint32_t seq = firstSeq;; ++seq) {
    uint32_t k = rng() % kNames;
    HpfStoreDirectory& dir = k % 2 ? *d : *root;
    Change c{k, seq, rng() % 10 == 0, 0};
    if (write(ackFd, &c, sizeof c) != sizeof c) _exit(6);
    KtErrCode rc;
    if (c.removed) {
      rc = dir.remove(OUString(), nameOf(k));
      if (rc == ktlb::kErrNotFound) rc = ktlb::kOk;
    } else {
      // Lengths from empty to 10 KB, so that shorter records follow longer.
      rc = writeStream(dir, nameOf(k), content(k, seq, rng() % 10000));
    }
    if (rc != ktlb::kOk) _exit(5);
    c.done = 1;
    if (write(ackFd, &c, sizeof c) != sizeof c) _exit(6);
  }
}

TEST(StoreCrash, AcknowledgedChangesSurviveSigkill) {
  TempDir tmp;
  const std::string path = tmp.file("store.db");
  const uint32_t seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Per stream: the last acknowledged change, or the state found after the
  // last kill; absent: no stream.
  std::map<uint32_t, Change> acked;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  int rounds = 0;
  size_t acks = 0;
  for (; rounds < 80 && std::chrono::steady_clock::now() < deadline; ++rounds) {
    if (rounds % 10 == 0) {
      // Start from no file at all now and then: a kill may hit its creation.
      for (const auto& f : tmp.files()) ::unlink(tmp.file(f).c_str());
      acked.clear();
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writer(path, fds[1], static_cast<uint32_t>(rounds + 1) * 1000000, rng(),
             rounds % 2 ? HpfDurability::Normal : HpfDurability::Full);
    }
    close(fds[1]);
    usleep(static_cast<useconds_t>(rng() % 40000));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
    Change c, inFlight{};
    bool pending = false;
    while (read(fds[0], &c, sizeof c) == sizeof c) {
      pending = !c.done;
      if (pending) {
        inFlight = c;
      } else {
        acked[c.name] = c;
        ++acks;
      }
    }
    close(fds[0]);

    HpfStoreFile f;
    ASSERT_EQ(f.initialize(path, 3, 1024), ktlb::kOk) << "round " << rounds;
    auto root = f.getRootDirectory();
    HpfStoreDirectoryRef d;
    KtErrCode drc = root->createDirectory(d, OUString(), U("d"), 1);
    for (uint32_t k = 0; k < kNames; ++k) {
      std::string got;
      KtErrCode rc = ktlb::kErrNotFound;
      if (k % 2 == 0) rc = readStream(*root, nameOf(k), &got);
      else if (drc == ktlb::kOk) rc = readStream(*d, nameOf(k), &got);
      ASSERT_TRUE(rc == ktlb::kOk || rc == ktlb::kErrNotFound) << rc;
      uint32_t seq = 0;
      if (rc == ktlb::kOk) {
        ASSERT_TRUE(whole(got, k, &seq)) << "round " << rounds;
      }
      // The state the last acknowledged change left, or the change in flight.
      auto matches = [&](const Change* ch) {
        if (!ch || ch->removed) return rc == ktlb::kErrNotFound;
        return rc == ktlb::kOk && seq == ch->seq;
      };
      auto it = acked.find(k);
      const Change* last = it == acked.end() ? nullptr : &it->second;
      bool ok = matches(last) || (pending && inFlight.name == k && matches(&inFlight));
      EXPECT_TRUE(ok) << "round " << rounds << ": stream " << k << " is "
                      << (rc == ktlb::kOk ? "seq " + std::to_string(seq) : "missing")
                      << ", acknowledged "
                      << (last ? (last->removed ? "removal " : "write ") + std::to_string(last->seq)
                               : "nothing");
      // What the store holds now is the starting point of the next round.
      if (rc == ktlb::kOk) acked[k] = Change{k, seq, 0, 1};
      else acked.erase(k);
    }
  }
  EXPECT_GE(rounds, 20);
  EXPECT_GT(acks, 100u);
}

}  // namespace
