/*
 * Tests the manager that hands out one notification centre per case-sensitive name, and the
 * centres that queue posted notifications until the manager drains them. The fixture releases the
 * manager around every test and zeroes the live count of QVTest::Item, so any posted parameter
 * left undelivered or unfreed fails TearDown. The first tests cover naming, the order in which a
 * drain delivers, and the teardown of internal references. The last two post from several threads
 * while this thread drains or changes registrations, and check that each notification arrives
 * once, in each poster's order.
 */
#include "RIZozivirod/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "RIZozivirod/Notification/NotificationTestNames.h"
#include "RIZozivirod/Notification/NotificationTestSupport.h"
#include "RIZozivirod/ObjectBase/Holder.h"
#include "RIZozivirod/Utilities/Storage/CountedItem.h"

namespace {

using QV::LHolder;
using QV::LNotification;
using QV::LNotificationCenter;
using QV::LNotificationCenterManager;
using QV::LNotificationDistributor;
using QV::RCPtr;
using QV::S_OK;
using QV::WString;
using QVTest::DeliveryLog;
using QVTest::kIdle;
using QVTest::kStatus;
using QVTest::kValue;
using QVTest::Log;
using QVTest::RecordingClient;

// Every test starts with a fresh manager and lets go of it at the end.
class NotificationCenters : public ::testing::Test {
protected:
    // Releasing first drops any manager a previous test or suite left behind, so GetInstance below
    // builds a new one with no centres.
    void SetUp() override {
        LNotificationCenterManager::ReleaseInstance();
        QVTest::Item::Live() = 0;
    }
    // The manager is released before the count is checked, because releasing it is what frees the
    // centres' queued notifications and their Item parameters.
    void TearDown() override {
        LNotificationCenterManager::ReleaseInstance();
        EXPECT_EQ(QVTest::Item::Live(), 0);
    }
};

// The manager is a single instance, and GetNotificationCenter creates a centre on demand while
// FindNotificationCenter only returns one that exists: "engine" is never asked for with Get here,
// so Find does not return it.
TEST_F(NotificationCenters, OneCentrePerName) {
    const RCPtr<LNotificationCenterManager> manager = LNotificationCenterManager::GetInstance();
    EXPECT_EQ(LNotificationCenterManager::GetInstance().Get(), manager.Get());
    const RCPtr<LNotificationCenter> application = manager->GetNotificationCenter(WString(u"application"));
    ASSERT_TRUE(application);
    EXPECT_EQ(application->GetName(), WString(u"application"));
    EXPECT_EQ(manager->GetNotificationCenter(WString(u"application")).Get(), application.Get());
    EXPECT_EQ(manager->FindNotificationCenter(WString(u"application")).Get(), application.Get());
    EXPECT_FALSE(manager->FindNotificationCenter(WString(u"Application"))) << "names are case-sensitive";
    EXPECT_FALSE(manager->FindNotificationCenter(WString(u"engine")));
    // An empty name is refused by both lookups, so no centre can exist under it.
    EXPECT_FALSE(manager->GetNotificationCenter(WString()));
    EXPECT_FALSE(manager->FindNotificationCenter(WString()));
}

// Only kValue is posted, yet each client also logs NID_IDLE, so a drain called with true ends each
// centre's delivery with an idle notification. The expected log serves the "engine" centre's
// client before the "application" one's.
TEST_F(NotificationCenters, PostedNotificationsReachTheCentresClientsWhenDrained) {
    DeliveryLog log;
    const RCPtr<LNotificationCenterManager> manager = LNotificationCenterManager::GetInstance();
    const RCPtr<LNotificationCenter> first = manager->GetNotificationCenter(WString(u"application"));
    const RCPtr<LNotificationCenter> second = manager->GetNotificationCenter(WString(u"engine"));
    const RCPtr<RecordingClient> a = RecordingClient::Create("A", &log);
    const RCPtr<RecordingClient> b = RecordingClient::Create("B", &log);
    a->RegisterForNotification(first, kValue, 0);
    a->RegisterForNotification(first, kIdle, 0);
    b->RegisterForNotification(second, kValue, 0);
    b->RegisterForNotification(second, kIdle, 0);

    EXPECT_EQ(first->PostNotification(kValue, nullptr), S_OK);
    EXPECT_EQ(second->PostNotification(kValue, nullptr), S_OK);
    EXPECT_TRUE(log.empty()) << "nothing is delivered before the drain";
    // false means nothing was left waiting once the drain finished.
    EXPECT_FALSE(manager->ProcessNotifications(true));
    EXPECT_EQ(log, (Log{"B:NID_VALUE_CHANGE", "B:NID_IDLE", "A:NID_VALUE_CHANGE", "A:NID_IDLE"}));

    // A post made while draining is reported as waiting.
    log.clear();
    // The handler clears itself before it reposts, so exactly one extra notification is queued and
    // the chain ends.
    a->OnReceive(
        [&first](RecordingClient& self, const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
            self.OnReceive(nullptr);
            first->PostNotification(kValue, nullptr);
        });
    first->PostNotification(kValue, nullptr);
    // The first drain delivers the original notification and finds the repost still queued, so it
    // answers true. The second delivers the repost and answers false. Neither drain is called with
    // true, so no NID_IDLE appears.
    EXPECT_TRUE(manager->ProcessNotifications(false));
    EXPECT_FALSE(manager->ProcessNotifications(false));
    EXPECT_EQ(log, (Log{"A:NID_VALUE_CHANGE", "A:NID_VALUE_CHANGE"}));
}

TEST_F(NotificationCenters, ReleasingInternalReferencesLeavesNothingBehind) {
    const RCPtr<LNotificationCenter> centre =
        LNotificationCenterManager::GetInstance()->GetNotificationCenter(WString(u"application"));
    const RCPtr<RecordingClient> a = RecordingClient::Create("A", nullptr);
    a->RegisterForNotification(centre, kValue, 0);
    centre->PostNotification(kValue, QVTest::Item::Create(1));
    // Four internal references are held by the registration and the queued notification. They all
    // have to go before the centre can be freed apart from its outside holders.
    EXPECT_EQ(centre->GetInternalRefCount(), 4);

    // This removes the registration on both sides, drops the pending notification and frees its
    // Item, while the manager keeps the centre in its table.
    centre->ReleaseInternalReferences();
    EXPECT_EQ(centre->GetRegistrationCount(), 0);
    EXPECT_EQ(a->GetRegistrationCount(), 0);
    EXPECT_EQ(centre->GetPendingCount(), 0u);
    EXPECT_EQ(centre->GetInternalRefCount(), 0);
    EXPECT_EQ(QVTest::Item::Live(), 0);
    EXPECT_EQ(centre->GetRefCount(), 2) << "this test's and the manager's";
}

// The coalescing and the plain registration, plus a queued Item, leave the centre referenced from
// inside once the block ends and only the manager holds it from outside.
TEST_F(NotificationCenters, CentreWithClientsGoesWithTheManager) {
    const RCPtr<RecordingClient> a = RecordingClient::Create("A", nullptr);
    {
        const RCPtr<LNotificationCenter> centre =
            LNotificationCenterManager::GetInstance()->GetNotificationCenter(WString(u"application"));
        a->RegisterForNotification(centre, kValue, LNotificationDistributor::kCoalesce);
        a->RegisterForNotification(centre, kIdle, 0);
        centre->PostNotification(kValue, QVTest::Item::Create(1));
    }
    // Releasing the manager has to unregister A, free the queued Item and let the centre go, even
    // though A still lives.
    LNotificationCenterManager::ReleaseInstance();
    // The rest is LeakSanitizer's to check: the centre held only by itself would leak.
    EXPECT_EQ(a->GetRegistrationCount(), 0);
    // 1 means only this test still holds A, so no registration kept a reference to it.
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(QVTest::Item::Live(), 0);
    // A fresh manager is created here, and it starts without the old centre.
    EXPECT_FALSE(LNotificationCenterManager::GetInstance()->FindNotificationCenter(WString(u"application")));
}

// Several threads post into the "application" centre while this thread drains it: each
// notification arrives once, and each thread's arrive in the order it posted them.
TEST_F(NotificationCenters, CrossThreadPostsArriveOnceInPerThreadOrder) {
    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    // Pooling lets notifications be reused across threads while they are posted and drained. It is
    // turned off again at the end so other tests run without it.
    LNotification::EnablePooling(true);
    const RCPtr<LNotificationCenter> centre =
        LNotificationCenterManager::GetInstance()->GetNotificationCenter(WString(u"application"));
    const RCPtr<RecordingClient> receiver = RecordingClient::Create("R", nullptr);
    std::vector<int> next(kThreads, 0);
    int received = 0;
    bool ordered = true;
    receiver->OnReceive(
        [&](RecordingClient&, const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>& n) {
            // Each parameter encodes thread * kPosts + sequence: thread 2's post 37 is 1037, and
            // 1037 / 500 = 2, 1037 % 500 = 37.
            const RCPtr<LHolder<int>> value(n->GetParam());
            ASSERT_TRUE(value);
            const int thread = value->GetValue() / kPosts;
            const int sequence = value->GetValue() % kPosts;
            // Strict equality: a skipped, repeated or reordered notification from any one thread
            // makes ordered false for good.
            ordered = ordered && sequence == next[thread];
            next[thread] = sequence + 1;
            ++received;
        });
    receiver->RegisterForNotification(centre, kValue, 0);

    std::atomic<int> refused{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([t, &refused, &finished] {
            // Each poster looks the centre up by name, so it relies on the centre created above on
            // this thread.
            const RCPtr<LNotificationCenter> application =
                LNotificationCenterManager::GetInstance()->FindNotificationCenter(WString(u"application"));
            for (int i = 0; i < kPosts; ++i) {
                if (application->PostNotification(kValue, LHolder<int>::Create(t * kPosts + i)) != S_OK) {
                    ++refused;
                }
            }
            ++finished;
        });
    }
    const RCPtr<LNotificationCenterManager> manager = LNotificationCenterManager::GetInstance();
    // Draining while the posters still run is what makes delivery and posting overlap.
    while (finished.load() < kThreads) {
        manager->ProcessNotifications(false);
        std::this_thread::yield();
    }
    for (std::thread& poster : posters) {
        poster.join();
    }
    // After the joins, any notification still queued is drained until the manager reports nothing
    // waiting.
    while (manager->ProcessNotifications(true)) {
    }

    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(received, kThreads * kPosts);
    EXPECT_TRUE(ordered);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(next[t], kPosts) << t;
    }
    LNotification::EnablePooling(false);
}

// Three threads post plain and coalescing notifications into a centre while this thread
// registers and unregisters clients on it, coalescing ones included, and drains it. Every plain
// notification reaches the client registered throughout once; every client sees each thread's
// notifications in the order they were posted; the coalescing client registered throughout ends
// with the notification posted last.
TEST_F(NotificationCenters, PostingWhileClientsComeAndGoKeepsEveryDeliveryAndItsOrder) {
    constexpr int kThreads = 3;
    constexpr int kPosts = 1500;
    LNotification::EnablePooling(true);
    const RCPtr<LNotificationCenterManager> manager = LNotificationCenterManager::GetInstance();
    const RCPtr<LNotificationCenter> centre = manager->GetNotificationCenter(WString(u"application"));

    // Per client and identifier: the next sequence expected of each thread.
    struct Order {
        // Indexed by poster thread, the sequence number each thread is expected to deliver next.
        std::vector<int> next = std::vector<int>(kThreads, 0);
        int received = 0;
        bool kept = true;
        // The raw value of the last notification seen, which is -1 for the end marker posted after
        // the threads finish.
        int last = -1;
        // A missing parameter counts as an order fault. The negative end marker is recorded in
        // last but is neither counted nor ordered.
        void See(const RCPtr<LNotification>& n) {
            const RCPtr<LHolder<int>> value(n->GetParam());
            if (!value) {
                kept = false;
                return;
            }
            last = value->GetValue();
            if (last < 0) {
                return;
            }
            const int thread = last / kPosts;
            const int sequence = last % kPosts;
            // At least, rather than equal: coalescing and short-lived registrations may skip
            // values, but they must never see a thread's sequence go backwards.
            kept = kept && sequence >= next[thread];
            next[thread] = sequence + 1;
            ++received;
        }
    };
    // Builds a handler that sends kStatus notifications to one Order and every other identifier to
    // the other.
    auto recordInto = [](Order& values, Order& statuses) {
        return [&values, &statuses](RecordingClient&, const RCPtr<LNotificationDistributor>&,
                                    const RCPtr<LNotification>& n) {
            (n->GetID() == QV::GetNotificationID(kStatus) ? statuses : values).See(n);
        };
    };
    Order steadyValues;
    Order steadyStatuses;
    const RCPtr<RecordingClient> steady = RecordingClient::Create("steady", nullptr);
    steady->OnReceive(recordInto(steadyValues, steadyStatuses));
    steady->RegisterForNotification(centre, kValue, 0);
    // steady must get every value notification, while its status notifications may be coalesced.
    steady->RegisterForNotification(centre, kStatus, LNotificationDistributor::kCoalesce);

    std::atomic<int> refused{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([t, &refused, &finished, centre] {
            for (int i = 0; i < kPosts; ++i) {
                // Each step posts the same number under kValue and then under kStatus, so both
                // identifiers carry each thread's sequence.
                for (const char16_t* name : {kValue, kStatus}) {
                    if (centre->PostNotification(name, LHolder<int>::Create(t * kPosts + i)) != S_OK) {
                        ++refused;
                    }
                }
            }
            ++finished;
        });
    }
    int churned = 0;
    bool churnOrdered = true;
    // At least one client comes and goes, however fast the posters are.
    do {
        Order values;
        Order statuses;
        RCPtr<RecordingClient> passing = RecordingClient::Create("passing", nullptr);
        passing->OnReceive(recordInto(values, statuses));
        // Alternate rounds register kStatus with and without coalescing, so both kinds come and go
        // during posting.
        passing->RegisterForNotification(centre, kStatus,
                                         churned % 2 == 0 ? LNotificationDistributor::kCoalesce : 0);
        passing->RegisterForNotification(centre, kValue, 0);
        // Draining between each change of registration lets deliveries happen with both
        // identifiers registered, then with kValue alone.
        manager->ProcessNotifications(false);
        passing->UnregisterForNotification(centre, kStatus);
        manager->ProcessNotifications(false);
        passing->UnregisterAll();
        // Each passing client must still see every thread's values in order, even though it saw
        // only part of them.
        churnOrdered = churnOrdered && values.kept && statuses.kept;
        ++churned;
    } while (finished.load() < kThreads);
    for (std::thread& poster : posters) {
        poster.join();
    }
    while (manager->ProcessNotifications(false)) {
    }
    // The end marker is posted after every other status notification has been drained, so a
    // coalescing client that keeps the latest one has to end on -1.
    centre->PostNotification(kStatus, LHolder<int>::Create(-1));
    manager->ProcessNotifications(false);

    EXPECT_EQ(refused.load(), 0);
    EXPECT_TRUE(churnOrdered);
    EXPECT_EQ(steadyValues.received, kThreads * kPosts);
    EXPECT_TRUE(steadyValues.kept);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(steadyValues.next[t], kPosts) << t;
    }
    EXPECT_TRUE(steadyStatuses.kept);
    // Coalesced statuses reach steady at least once and at most once per post, since coalescing
    // may merge them but never adds to them.
    EXPECT_GE(steadyStatuses.received, 1);
    EXPECT_LE(steadyStatuses.received, kThreads * kPosts);
    EXPECT_EQ(steadyStatuses.last, -1);
    steady->UnregisterAll();
    LNotification::EnablePooling(false);
}

}  // namespace
