// The keystroke records and the output queue over a scripted system that hands our records back
// to the hook inside the send (Wine) or after it (Windows).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.h"
#include "fake_key_platform.h"
#include "key_record.h"
#include "key_sequence.h"
#include "output_queue.h"

namespace vx {
namespace {

using test::Delivery;
using test::DescribeAll;
using test::FakeKeyLayout;
using test::FakeKeyPlatform;

std::vector<KeyRecord> Records(std::string_view notation) {
    FakeKeyLayout layout;
    return BuildRecords(ToKeyStrokes(ParseKeySequence(notation)), layout);
}

// ---- Records --------------------------------------------------------------------------------

TEST(BuildRecords, TurnsEachKindOfStrokeIntoItsRecord) {
    struct Case {
        const char* notation;
        const char* expected;
    };
    const Case cases[] = {
        {"a", "u+0061 ^u+0061"},
        {"]-[", "u+005D ^u+005D u+002D ^u+002D u+005B ^u+005B"},
        {"\xE2\x82\xAC", "u+20AC ^u+20AC"},                     // euro sign, BMP
        {"\xF0\x9F\x98\x80", "u+D83D ^u+D83D u+DE00 ^u+DE00"},  // U+1F600: surrogate pair
        {"+\xF0\x9F\x98\x80", "v16 u+D83D ^u+D83D u+DE00 ^u+DE00 ^16"},
        {"{BS}", "v8 ^8"},
        {"{BS 3}", "v8 ^8 v8 ^8 v8 ^8"},
        {"~", "v13 ^13"},
        {"h e", "u+0068 ^u+0068 v32 ^32 u+0065 ^u+0065"},  // the space bar, not a character
        {"{F4}", "v115 ^115"},
        {"{LEFT}{DEL}{HOME}", "v37x ^37x v46x ^46x v36x ^36x"},
        {"{PGUP}{INS}{END}", "v33x ^33x v45x ^45x v35x ^35x"},
        {"{+}{~}", "u+002B ^u+002B u+007E ^u+007E"},
        // A character with a modifier is the layout's key for it, with the layout's shift state.
        {"^c", "v17 v67 ^67 ^17"},  // Ctrl+C: the C key, not a character
        {"^A", "v17 v16 v65 ^65 ^16 ^17"},
        {"%(fx)", "v18 v70 ^70 ^18 v18 v88 ^88 ^18"},
        {"+1", "v16 v49 ^49 ^16"},
        {"^{LEFT}", "v17 v37x ^37x ^17"},
        // A character the layout has no key for goes as a character, its modifier around it.
        {"^\xC3\xA9", "v17 u+00E9 ^u+00E9 ^17"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeAll(Records(c.notation)), c.expected) << "notation " << c.notation;
}

TEST(BuildRecords, NamedKeysCarryTheLayoutsScanCodeAndCharactersTheirUnit) {
    FakeKeyLayout layout;
    for (const KeyRecord& r : Records("x{BS}~{LEFT}^a\xF0\x9F\x98\x80")) {
        EXPECT_EQ(r.extra, 0u) << "marks are the queue's business";
        if (r.Unicode()) {
            EXPECT_EQ(r.vk, 0);
            EXPECT_NE(r.scan, 0);
        } else {
            EXPECT_EQ(r.scan, layout.ScanCodeOf(r.vk)) << r.vk;
            EXPECT_NE(r.scan, 0) << r.vk;
            EXPECT_EQ((r.flags & kRecordExtended) != 0, IsExtendedKey(r.vk)) << r.vk;
        }
    }
}

TEST(LiteralRecords, TypesTheNotationsOwnCharactersAsThemselves) {
    FakeKeyLayout layout;
    EXPECT_EQ(DescribeAll(LiteralRecords("%{x}~+^", layout)),
              "u+0025 ^u+0025 u+007B ^u+007B u+0078 ^u+0078 u+007D ^u+007D u+007E ^u+007E "
              "u+002B ^u+002B u+005E ^u+005E");
    EXPECT_EQ(DescribeAll(LiteralRecords("a\r\nb\tc", layout)),
              "u+0061 ^u+0061 v13 ^13 u+0062 ^u+0062 v9 ^9 u+0063 ^u+0063");
}

TEST(ReplayRecord, TypesTheSameKeyPressOrReleaseAgainWithItsSendersMark) {
    struct Case {
        KeyEvent event;
        const char* expected;
    };
    const Case cases[] = {
        {{65, 30, 0, 1234, 7}, "v65"},
        {{65, 30, kFlagUp, 0, 0}, "^65"},
        {{37, 75, kFlagExtended, 0, 0}, "v37x"},
        {{37, 75, kFlagExtended | kFlagUp, 0, 0x1234}, "^37x"},
    };
    for (const Case& c : cases) {
        const KeyRecord r = ReplayRecord(c.event);
        EXPECT_EQ(test::Describe(r), c.expected);
        EXPECT_EQ(r.scan, c.event.scanCode) << c.expected;
        EXPECT_EQ(r.extra, c.event.extraInfo) << c.expected;
    }
}

TEST(CountedKey, NamesShiftCtrlAndAltAsOneKeyWhicheverSide) {
    for (std::uint32_t k : {16u, 160u, 161u}) EXPECT_EQ(CountedKey(k), vk::kShift) << k;
    for (std::uint32_t k : {17u, 162u, 163u}) EXPECT_EQ(CountedKey(k), vk::kControl) << k;
    for (std::uint32_t k : {18u, 164u, 165u}) EXPECT_EQ(CountedKey(k), vk::kMenu) << k;
    EXPECT_EQ(RecordKey(Records("a").front()), vk::kPacket);
}

// ---- The queue --------------------------------------------------------------------------------

// A queue over the scripted system, with its hook: every injected record is noted, and a probe
// of ours ends there.
class QueueRig {
  public:
    explicit QueueRig(Delivery delivery) : platform(delivery), queue(platform) {
        platform.hook = [this](const KeyEvent& e) {
            const OutputQueue::Returned r = queue.NoteInjected(e);
            returned.push_back(r);
            return r == OutputQueue::Returned::OurProbe;
        };
    }
    // The keyboard thread's loop until nothing is left to do; refusals are collected.
    void Run() {
        EXPECT_TRUE(platform.Run([this] { Drain(); })) << "the queue never settled";
    }
    void Drain() {
        try {
            queue.Drain();
        } catch (const AppError& e) {
            errors.push_back(e.number());
        }
    }
    std::vector<KeyRecord> AllSent() const {
        std::vector<KeyRecord> all;
        for (const auto& c : platform.chunks) all.insert(all.end(), c.begin(), c.end());
        return all;
    }

    FakeKeyPlatform platform;
    OutputQueue queue;
    std::vector<OutputQueue::Returned> returned;
    std::vector<int> errors;
};

class OutputQueueTest : public ::testing::TestWithParam<Delivery> {
  protected:
    bool Inside() const { return GetParam() == Delivery::InsideSend; }
};

INSTANTIATE_TEST_SUITE_P(BothDeliveries, OutputQueueTest,
                         ::testing::Values(Delivery::InsideSend, Delivery::AfterSend),
                         [](const auto& p) { return test::DeliveryName(p.param); });

std::vector<KeyRecord> Characters(std::uint16_t from, std::uint16_t count) {
    std::vector<KeyRecord> records;
    for (std::uint16_t i = 0; i < count; ++i)
        records.push_back(KeyRecord{0, static_cast<std::uint16_t>(from + i), kRecordUnicode, 0});
    return records;
}

TEST_P(OutputQueueTest, EnqueueNeverSendsAndOneDrainAtATimeSendsChunksInOrder) {
    QueueRig rig(GetParam());
    rig.queue.Enqueue(Characters(0, 150));
    rig.queue.Enqueue(Characters(150, 10));
    EXPECT_TRUE(rig.platform.chunks.empty()) << "sent inside Enqueue";
    EXPECT_EQ(rig.platform.wakes, 1) << "one wake-up for both";
    EXPECT_EQ(rig.queue.Pending(), 160u);
    EXPECT_TRUE(rig.queue.Busy());
    rig.Run();
    ASSERT_EQ(rig.platform.chunks.size(), 3u);
    EXPECT_EQ(rig.platform.chunks[0].size(), OutputQueue::kChunk);
    EXPECT_EQ(rig.platform.chunks[1].size(), OutputQueue::kChunk);
    EXPECT_EQ(rig.platform.chunks[2].size(), 32u);
    const std::vector<KeyRecord> sent = rig.AllSent();
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].scan, i) << "out of order";
    EXPECT_EQ(rig.queue.Pending(), 0u);
    EXPECT_FALSE(rig.queue.Busy());
    EXPECT_EQ(rig.queue.LostRecords(), 0u);
}

// Outputs whose keys are wrapped in our own modifiers: no chunk ends between a modifier's press
// and its release, so no real key is decided with our modifier down between two chunks.
TEST_P(OutputQueueTest, ChunksEndOnlyWhereNoModifierOfOursIsDown) {
    std::string group = "+(";
    for (int i = 0; i < 100; ++i) group += static_cast<char>('a' + i % 26);
    group += ")";
    // Plain characters ahead of the groups, as many as put a plain cut anywhere in them.
    const std::string plain = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (std::size_t n = 17; n <= plain.size(); ++n) {
        QueueRig rig(GetParam());
        const auto first = Records(plain.substr(0, n));
        const auto second = Records(group + "%(xy)" + group + "^c");
        rig.queue.Enqueue(first);
        rig.queue.Enqueue(second);
        rig.Run();
        ASSERT_GE(rig.platform.chunks.size(), 2u);
        std::array<bool, 256> down{};
        std::size_t total = 0;
        for (const auto& chunk : rig.platform.chunks) {
            for (const KeyRecord& r : chunk)
                if (!r.Unicode()) down[r.vk & 0xFF] = !r.Up();
            EXPECT_FALSE(down[vk::kShift] || down[vk::kMenu] || down[vk::kControl])
                << n << " characters first: a chunk ended with our modifier down";
            total += chunk.size();
        }
        EXPECT_EQ(total, first.size() + second.size());
        EXPECT_FALSE(rig.queue.Busy());
    }
}

// Every record sent carries our signature and a sequence number of its own; a held-back real key
// that came with its own sender's mark keeps it (its receiver may look for it).
TEST_P(OutputQueueTest, EveryRecordSentCarriesOurMarkButAHeldBackKeyKeepsItsOwn) {
    QueueRig rig(GetParam());
    rig.queue.Enqueue(Records("ab"));
    rig.queue.EnqueueReplay({'B', 0x30, 0, 0, 0x1234});  // another tool's key, held back
    rig.queue.EnqueueReplay({'C', 0x2E, 0, 0, 0});       // the user's own key
    rig.queue.EnqueueReplay({'B', 0x30, kFlagUp, 0, 0x1234});
    rig.queue.Enqueue(Records("^c"));
    rig.Run();
    const std::vector<KeyRecord> sent = rig.AllSent();
    ASSERT_EQ(sent.size(), 11u);
    std::vector<std::uintptr_t> seqs;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (i == 4 || i == 6) {
            EXPECT_EQ(sent[i].extra, 0x1234u) << "record " << i;
            continue;
        }
        EXPECT_TRUE(IsOurMark(sent[i].extra)) << "record " << i << ": " << sent[i].extra;
        seqs.push_back(sent[i].extra & 0xFFFF);
    }
    for (std::size_t i = 1; i < seqs.size(); ++i) EXPECT_NE(seqs[i], seqs[i - 1]);
    ASSERT_EQ(rig.returned.size(), sent.size());
    for (std::size_t i = 0; i < rig.returned.size(); ++i)
        EXPECT_EQ(rig.returned[i], OutputQueue::Returned::Ours) << "record " << i;
    EXPECT_FALSE(rig.queue.Busy());
    EXPECT_EQ(rig.queue.LostRecords(), 0u);
    EXPECT_EQ(rig.queue.PendingState(vk::kControl), -1);
    EXPECT_EQ(rig.platform.received, "u+0061 u+0062 v66 v67 ^66 v17 v67 ^67 ^17");
}

// Another program injects keys while ours are on their way, with no mark, a mark of its own, or
// the same mark as a held-back key of ours: none of them is taken for ours, so the key state on
// the way and the business of the queue read exactly as without them.
TEST_P(OutputQueueTest, AnotherProgramsInjectedKeysNeverCountAsOurs) {
    struct Foreign {
        const char* name;
        std::uintptr_t extra;
    };
    const Foreign cases[] = {
        {"no mark", 0}, {"a mark of its own", 0x4B4D0003}, {"our held-back key's mark", 0x1234}};

    // What the queue answers before each of our records comes back, with or without others.
    const auto observe = [&](const Foreign* foreign) {
        QueueRig rig(GetParam());
        std::vector<std::string> seen;
        const auto look = [&] {
            seen.push_back(std::to_string(rig.queue.PendingState(vk::kShift)) +
                           std::to_string(rig.queue.PendingState(vk::kMenu)) +
                           (rig.queue.Busy() ? "B" : "-"));
        };
        rig.platform.beforeDelivered = [&](const KeyRecord&) {
            look();
            if (!foreign) return;
            for (std::uint32_t key : {vk::kLShift, std::uint32_t{'Z'}, 164u}) {
                rig.platform.InjectForeign({key, 0, 0, 0, foreign->extra});
                look();
                rig.platform.InjectForeign({key, 0, kFlagUp, 0, foreign->extra});
                look();
            }
        };
        rig.queue.Enqueue(Records("+(ab)%x"));
        rig.queue.EnqueueReplay({'B', 0x30, 0, 0, 0x1234});
        rig.queue.EnqueueReplay({'B', 0x30, kFlagUp, 0, 0x1234});
        rig.Run();
        look();
        EXPECT_EQ(rig.queue.LostRecords(), 0u) << (foreign ? foreign->name : "alone");
        EXPECT_FALSE(rig.queue.Swallowed());
        std::size_t ours = 0;
        for (OutputQueue::Returned r : rig.returned) ours += r == OutputQueue::Returned::Ours;
        EXPECT_EQ(ours, rig.AllSent().size()) << (foreign ? foreign->name : "alone");
        // Only the states seen right before our records, for comparing.
        std::vector<std::string> before;
        const std::size_t step = foreign ? 7 : 1;
        for (std::size_t i = 0; i < seen.size(); i += step) before.push_back(seen[i]);
        if (foreign) {
            // Every look among the other program's keys read as the one before them.
            for (std::size_t i = 0; i + 1 < seen.size(); ++i)
                if (i % step != 0) {
                    EXPECT_EQ(seen[i], seen[i - i % step]) << foreign->name << " at " << i;
                }
        }
        return before;
    };
    const std::vector<std::string> alone = observe(nullptr);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(alone.back(), "-1-1-");
    for (const Foreign& f : cases) EXPECT_EQ(observe(&f), alone) << f.name;
}

// Records that never come back (another program's hook swallowed them) are given up: under Wine
// as soon as the send returns; under Windows when a later record of ours comes back, or after
// kReturnLimitMs.
TEST_P(OutputQueueTest, ARecordThatNeverComesBackIsGivenUp) {
    QueueRig rig(GetParam());
    rig.platform.now = 0x90000000u;
    int n = 0;
    rig.platform.dropInjected = [&](const KeyRecord&) { return ++n == 2; };  // "a"'s release
    rig.queue.Enqueue(Records("ab"));
    rig.Drain();
    if (Inside()) {
        EXPECT_EQ(rig.queue.LostRecords(), 1u);
        EXPECT_FALSE(rig.queue.Busy());
    } else {
        EXPECT_TRUE(rig.queue.Busy());
        rig.platform.DeliverPending();
        EXPECT_EQ(rig.queue.LostRecords(), 1u) << "b came back after the lost one";
        EXPECT_FALSE(rig.queue.Busy());
    }
    EXPECT_EQ(rig.queue.PendingState(vk::kPacket), -1);

    // The last records of an output are lost: nothing of ours comes back after them.
    n = 0;
    rig.platform.dropInjected = [&](const KeyRecord&) { return ++n >= 2; };
    rig.queue.Enqueue(Records("+c"));
    rig.Drain();
    rig.platform.DeliverPending();
    if (Inside()) {
        EXPECT_FALSE(rig.queue.Busy());
        EXPECT_EQ(rig.queue.LostRecords(), 4u);
    } else {
        EXPECT_TRUE(rig.queue.Busy()) << "given up before the limit";
        EXPECT_EQ(rig.queue.PendingState(vk::kShift), 0);
        rig.platform.now += OutputQueue::kReturnLimitMs;
        rig.platform.InjectForeign({'Z', 0, 0, 0, 0});
        EXPECT_TRUE(rig.queue.Busy()) << "given up at the limit";
        rig.platform.now += 1;
        rig.platform.InjectForeign({'Z', 0, kFlagUp, 0, 0});
        EXPECT_FALSE(rig.queue.Busy()) << "still waiting after the limit";
        EXPECT_EQ(rig.queue.LostRecords(), 4u);
    }
    EXPECT_EQ(rig.queue.PendingState(vk::kShift), -1);
    EXPECT_FALSE(rig.queue.Swallowed()) << "3 in a row are not a swallowing hook";
}

// Four records of ours lost in a row, none back between them, mean another program swallows
// injected keys; the first one of ours that comes back again ends it. A hook that drops only now
// and then (every seventh record) never looks like that.
TEST_P(OutputQueueTest, FourLostInARowAreSwallowingAndOneBackEndsIt) {
    struct Case {
        const char* name;
        int every;  // drop every n-th record; 1: all of them
        std::size_t records;
        bool swallowed;
    };
    const Case cases[] = {
        {"every record", 1, 4, true},
        // Where records come back inside the send, a whole send of them lost tells at once.
        {"every record, fewer than four", 1, 3, GetParam() == Delivery::InsideSend},
        {"every second record", 2, 400, false},
        {"every seventh record", 7, 2000, false},
    };
    for (const Case& c : cases) {
        QueueRig rig(GetParam());
        int n = 0;
        bool everSwallowed = false;
        rig.platform.dropInjected = [&](const KeyRecord&) { return ++n % c.every == 0; };
        rig.platform.afterApplied = [&](const KeyRecord&) {
            everSwallowed = everSwallowed || rig.queue.Swallowed();
        };
        rig.queue.Enqueue(Characters(0x41, static_cast<std::uint16_t>(c.records)));
        rig.Run();
        rig.platform.now += OutputQueue::kReturnLimitMs + 1;
        rig.platform.InjectForeign({'Z', 0, 0, 0, 0});  // the last ones are given up
        everSwallowed = everSwallowed || rig.queue.Swallowed();
        EXPECT_EQ(rig.queue.Swallowed(), c.swallowed) << c.name;
        if (!c.swallowed) {
            EXPECT_FALSE(everSwallowed) << c.name;
        }
        EXPECT_EQ(rig.queue.LostRecords(), c.records / static_cast<std::size_t>(c.every)) << c.name;
        EXPECT_FALSE(rig.queue.Busy()) << c.name;
        if (!c.swallowed) continue;
        // The other program lets keys through again: the probe comes back and ends it there.
        rig.platform.dropInjected = nullptr;
        rig.queue.SendProbe();
        rig.queue.SendProbe();  // one at a time
        EXPECT_EQ(rig.queue.PendingState(OutputQueue::kProbeVk), 0)
            << "the probe is a release on its way";
        rig.Run();
        EXPECT_EQ(rig.queue.PendingState(OutputQueue::kProbeVk), -1) << c.name;
        ASSERT_EQ(rig.platform.chunks.back().size(), 1u) << c.name;
        EXPECT_FALSE(rig.queue.Swallowed()) << c.name;
        ASSERT_EQ(rig.platform.swallowedByHook.size(), 1u) << "the probe reached the application";
        EXPECT_TRUE(IsOurMark(rig.platform.swallowedByHook[0].extraInfo));
        EXPECT_FALSE(rig.queue.Busy());
    }
}

// The system refuses part of a chunk: AppError 1002 once; what was queued is dropped, but every
// modifier our output left down and the user's own releases among the dropped keys are owed, and
// sent at the first retry the system accepts. Nothing stays down.
TEST_P(OutputQueueTest, ARefusalOwesTheReleasesAndSendsThemWhenTheSystemAcceptsAgain) {
    QueueRig rig(GetParam());
    bool systemBack = false;
    rig.platform.accept = [&](std::size_t chunk, std::size_t size) -> std::size_t {
        if (chunk == 0) return 4;  // "a", our Alt and the user's Shift go down
        return systemBack ? size : 0;
    };
    rig.queue.Enqueue(Records("a"));
    rig.queue.EnqueueReplay({vk::kLShift, 0x2A, 0, 0, 0});
    rig.queue.Enqueue(Records("%x"));
    rig.queue.EnqueueReplay({vk::kLShift, 0x2A, kFlagUp, 0, 0});
    rig.queue.EnqueueReplay({'Q', 0x10, 0, 0, 0});
    rig.queue.Enqueue(Records("b"));
    ASSERT_EQ(rig.platform.wakes, 1);
    --rig.platform.wakes;
    rig.Drain();
    // Our Alt and the user's Shift are down as the system will see them; the owed releases are
    // not on their way.
    EXPECT_EQ(rig.queue.PendingState(vk::kMenu), Inside() ? -1 : 1);
    EXPECT_EQ(rig.queue.PendingState(vk::kShift), Inside() ? -1 : 1);
    rig.Run();
    EXPECT_EQ(rig.errors, std::vector<int>{kErrKeyboardOutput});
    EXPECT_TRUE(rig.queue.Refusing());
    EXPECT_FALSE(rig.queue.Busy()) << "the refused output is dropped";
    EXPECT_TRUE(rig.platform.keyDown[vk::kMenu]) << "the script: our Alt went down";
    EXPECT_TRUE(rig.platform.keyDown[vk::kLShift]);
    EXPECT_EQ(rig.queue.PendingState(vk::kMenu), -1);
    EXPECT_EQ(rig.queue.PendingState(vk::kShift), -1);
    ASSERT_TRUE(rig.platform.retryTimer.has_value());
    EXPECT_EQ(*rig.platform.retryTimer, OutputQueue::kRetryMs);

    // Still refused: tried again, no second error.
    ASSERT_TRUE(rig.platform.FireRetry());
    rig.Run();
    EXPECT_EQ(rig.errors.size(), 1u);
    EXPECT_TRUE(rig.queue.Refusing());
    ASSERT_TRUE(rig.platform.retryTimer.has_value());

    systemBack = true;
    const std::size_t before = rig.platform.chunks.size();
    ASSERT_TRUE(rig.platform.FireRetry());
    rig.Run();
    ASSERT_EQ(rig.platform.chunks.size(), before + 1);
    EXPECT_EQ(DescribeAll(rig.platform.chunks.back()), "^18 ^160");
    EXPECT_FALSE(rig.queue.Refusing());
    EXPECT_FALSE(rig.platform.retryTimer.has_value());
    for (unsigned k = 0; k < 256; ++k) EXPECT_FALSE(rig.platform.keyDown[k]) << "key " << k;
    EXPECT_EQ(rig.queue.PendingState(vk::kMenu), -1);
    EXPECT_EQ(rig.queue.PendingState(vk::kShift), -1);
    EXPECT_EQ(rig.errors.size(), 1u);
    EXPECT_FALSE(rig.queue.Busy());

    // Output flows again.
    rig.queue.Enqueue(Records("c"));
    rig.Run();
    EXPECT_EQ(DescribeAll(rig.platform.chunks.back()), "u+0063 ^u+0063");
}

// A chunk refused outright: the error once, nothing owed (nothing of ours is down), and the very
// next output is sent when the system takes records again.
TEST_P(OutputQueueTest, ARefusalWithNothingOwedEndsWithTheFirstAcceptedRecord) {
    QueueRig rig(GetParam());
    bool systemBack = false;
    rig.platform.accept = [&](std::size_t, std::size_t size) -> std::size_t {
        return systemBack ? size : 0;
    };
    rig.queue.Enqueue(Records("abc"));
    rig.Run();
    EXPECT_EQ(rig.errors, std::vector<int>{kErrKeyboardOutput});
    EXPECT_TRUE(rig.queue.Refusing());
    systemBack = true;
    ASSERT_TRUE(rig.platform.FireRetry());
    rig.Run();
    EXPECT_FALSE(rig.queue.Refusing());
    EXPECT_FALSE(rig.queue.Busy());
    EXPECT_EQ(rig.platform.received, "") << "a probe of ours reached the application";
    EXPECT_EQ(rig.errors.size(), 1u);
}

// Output whose text comes later keeps its place: what is queued after it waits for it.
TEST_P(OutputQueueTest, AnAwaitedOutputHoldsWhatFollowsUntilItsTextComes) {
    QueueRig rig(GetParam());
    rig.queue.Enqueue(Records("a"));
    const std::uint64_t first = rig.queue.EnqueueAwaited();
    rig.queue.Enqueue(Records("b"));
    const std::uint64_t second = rig.queue.EnqueueAwaited();
    rig.queue.Enqueue(Records("c"));
    rig.Run();
    EXPECT_EQ(rig.platform.received, "u+0061");
    EXPECT_TRUE(rig.queue.Awaiting());
    EXPECT_TRUE(rig.queue.Busy());
    EXPECT_TRUE(rig.queue.IsAwaited(second));
    rig.queue.Fulfil(second, "SECOND");  // out of turn: still waits for the first
    rig.Run();
    EXPECT_EQ(rig.platform.received, "u+0061");
    rig.queue.Fulfil(first, "{X}");
    rig.Run();
    EXPECT_EQ(rig.platform.received,
              "u+0061 u+007B u+0058 u+007D u+0062 u+0053 u+0045 u+0043 u+004F u+004E u+0044 "
              "u+0063");
    EXPECT_FALSE(rig.queue.Busy());

    const std::uint64_t third = rig.queue.EnqueueAwaited();
    rig.queue.Enqueue(Records("d"));
    rig.queue.Abandon(third);
    EXPECT_FALSE(rig.queue.IsAwaited(third));
    rig.Run();
    EXPECT_EQ(rig.platform.received.substr(rig.platform.received.size() - 6), "u+0064");
    EXPECT_FALSE(rig.queue.Busy());
}

// A long text is made into records a piece at a time as it is typed; switching off drops the
// rest of it, but not the keys queued around it.
TEST_P(OutputQueueTest, ALongTextIsMadeAsItGoesAndStopOutputDropsTheRest) {
    QueueRig rig(GetParam());
    rig.queue.EnqueueText(std::string(100000, 'q'));
    rig.queue.EnqueueReplay({'1', 0x02, 0, 0, 0});
    std::size_t mostPending = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(rig.platform.wakes, 1);
        --rig.platform.wakes;
        rig.Drain();
        rig.platform.DeliverPending();
        mostPending = std::max(mostPending, rig.queue.Pending());
    }
    EXPECT_LE(mostPending, 2 * OutputQueue::kChunk) << "records made far ahead of typing";
    rig.queue.StopOutput();
    rig.Run();
    EXPECT_LE(rig.platform.chunks.size(), 21u) << "typing went on after StopOutput";
    const std::string& got = rig.platform.received;
    EXPECT_EQ(got.substr(got.size() - 10), "u+0071 v49") << "the held-back key was dropped";
    EXPECT_FALSE(rig.queue.Busy());
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Another program's hook drops the release of a Shift of ours: the key would stay down for every
// program. The lost release is owed and sent again; Shift ends up.
TEST_P(OutputQueueTest, ALostReleaseOfAModifierIsSentAgain) {
    QueueRig rig(GetParam());
    bool dropped = false;
    rig.platform.dropInjected = [&](const KeyRecord& r) {
        if (!dropped && r.vk == vk::kShift && r.Up()) return dropped = true;
        return false;
    };
    rig.queue.Enqueue(BuildRecords(ToKeyStrokes(ParseKeySequence("+a b")), rig.platform.layout));
    rig.Run();
    rig.platform.now += OutputQueue::kReturnLimitMs + 1;
    rig.queue.ExpireLost();
    while (rig.platform.FireRetry()) rig.Run();
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(rig.platform.keyDown[vk::kShift]) << "Shift left down";
}

}  // namespace
}  // namespace vx
