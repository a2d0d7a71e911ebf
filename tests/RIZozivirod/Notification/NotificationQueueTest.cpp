/*
 * Tests LNotificationQueue, which keeps posted notifications in order and, when drained with
 * ProcessQueue, delivers them through a target distributor, optionally followed by one idle
 * notification. The fixture wires a queue to a distributor with one recording client, so each
 * drain can be compared as a log. The tests cover posting refusals, a target that is set only
 * once, drains that a delivery reenters or posts into, coalescing registrations, the posting
 * receiver, closing, the soonest idle pass, the debug check of lock order, and lifetimes.
 * QueueOwner is both the distributor and the queue, and several tests follow when it gets
 * destroyed.
 */
#include "RIZozivirod/Notification/NotificationQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RIZozivirod/Notification/NotificationLocks.h"
#include "RIZozivirod/Notification/NotificationTestNames.h"
#include "RIZozivirod/Notification/NotificationTestSupport.h"
#include "RIZozivirod/Utilities/Storage/CountedItem.h"

namespace {

using QV::E_FAIL;
using QV::E_INVALIDARG;
using QV::LNotification;
using QV::LNotificationClient;
using QV::LNotificationDistributor;
using QV::LNotificationQueue;
using QV::RCPtr;
using QV::S_OK;
using QVTest::CountedDistributor;
using QVTest::DeliveryLog;
using QVTest::kIdle;
using QVTest::kOther;
using QVTest::kStatus;
using QVTest::kValue;
using QVTest::Log;
using QVTest::RecordingClient;

// A distributor that is also a queue delivering through itself, breaking both cycles at its
// last outside release, as root windows do.
class QueueOwner : public CountedDistributor, public LNotificationQueue {
public:
    // Targeting itself makes the owner hold a reference to itself; counting that reference as
    // internal lets ReleaseInternalReferences find and break the cycle.
    static RCPtr<QueueOwner> Create() {
        RCPtr<QueueOwner> owner(new QueueOwner);
        owner->SetTargetDistributor(RCPtr<LNotificationDistributor>(owner));
        owner->AddInternalReferences(1);
        return owner;
    }
    // Unregisters every client and closes the queue, then drops the self reference only once,
    // guarded by mTargetsItself. It returns S_OK only when no internal reference is left and
    // exactly one reference remains.
    int32_t ReleaseInternalReferences() override {
        UnregisterAllClients();
        Close();
        if (mTargetsItself) {
            mTargetsItself = false;
            AddInternalReferences(-1);
        }
        return GetInternalRefCount() == 0 && GetRefCount() == 1 ? S_OK : E_FAIL;
    }

private:
    bool mTargetsItself = true;
};

// A queue delivering through the distributor, with a client registered for kValue, kOther
// and "NID_IDLE".
class NotificationQueueDrain : public ::testing::Test {
protected:
    // log is declared before client, which keeps its address.
    DeliveryLog log;
    RCPtr<CountedDistributor> target = CountedDistributor::Create();
    RCPtr<LNotificationQueue> queue{new LNotificationQueue};
    RCPtr<RecordingClient> client = RecordingClient::Create("R", &log);

    // Every notification name that the tests post, apart from kStatus, reaches client R, so each
    // drain appears in the log.
    void SetUp() override {
        ASSERT_EQ(queue->SetTargetDistributor(target), S_OK);
        for (const char16_t* name : {kValue, kOther, kIdle}) {
            client->RegisterForNotification(target, name, 0);
        }
    }
    // Closing drops whatever still waits and releases the target.
    void TearDown() override { queue->Close(); }

    // Returns the posted notification so a test can check IsPosted, its reference count and its
    // identity.
    RCPtr<LNotification> Post(const char16_t* name) {
        RCPtr<LNotification> n = LNotification::Create(name);
        EXPECT_EQ(queue->PostNotification(n), S_OK);
        return n;
    }
    Log Drain(bool idle) {
        log.clear();
        queue->ProcessQueue(idle);
        return log;
    }
};

TEST_F(NotificationQueueDrain, DeliversInPostingOrderThenIdle) {
    const RCPtr<LNotification> a = Post(kValue);
    const RCPtr<LNotification> b = Post(kOther);
    EXPECT_TRUE(a->IsPosted());
    EXPECT_EQ(queue->GetPendingCount(), 2u);
    log.clear();
    // ProcessQueue returns false when nothing waits afterwards; the idle notification comes after
    // everything that was queued.
    EXPECT_FALSE(queue->ProcessQueue(true));
    EXPECT_EQ(log, (Log{"R:NID_VALUE_CHANGE", "R:NID_SELECTION_CHANGE", "R:NID_IDLE"}));
    EXPECT_FALSE(a->IsPosted());
    EXPECT_FALSE(b->IsPosted());
    // A count of 1 means only the test still holds the notification once it has been delivered.
    EXPECT_EQ(a->GetRefCount(), 1) << "the queue keeps no reference";
}

TEST_F(NotificationQueueDrain, EmptyIdleDrainSendsExactlyOneIdle) {
    // Even an empty queue sends one idle notification when drained with idle set; without it, an
    // empty drain sends nothing.
    EXPECT_EQ(Drain(true), Log{"R:NID_IDLE"});
    EXPECT_FALSE(queue->ProcessQueue(true));
    EXPECT_TRUE(Drain(false).empty());
}

TEST_F(NotificationQueueDrain, PostRefusals) {
    const RCPtr<LNotification> n = Post(kValue);
    // A notification still marked as posted is refused, whether by the same queue or, below, by
    // another one.
    EXPECT_EQ(queue->PostNotification(n), E_INVALIDARG) << "posted already";
    EXPECT_EQ(queue->PostNotification(nullptr), E_INVALIDARG);
    EXPECT_EQ(queue->PostNotification(u"", nullptr), E_INVALIDARG);
    EXPECT_EQ(queue->PostNotification(nullptr, nullptr), E_INVALIDARG);

    // A notification waits in one queue at a time.
    const RCPtr<LNotificationQueue> other(new LNotificationQueue);
    other->SetTargetDistributor(target);
    EXPECT_EQ(other->PostNotification(n), E_INVALIDARG);
    other->Close();

    EXPECT_EQ(Drain(false), Log{"R:NID_VALUE_CHANGE"});
    // Delivery clears the posted mark, so the same notification can be posted again.
    EXPECT_EQ(queue->PostNotification(n), S_OK) << "free again once delivered";
}

TEST_F(NotificationQueueDrain, TargetIsSetOnce) {
    const RCPtr<LNotificationQueue> fresh(new LNotificationQueue);
    // Posting by name needs a stored target; SetTargetDistributor(nullptr) returns S_OK but stores
    // nothing, and only the first real target is accepted.
    EXPECT_EQ(fresh->PostNotification(kValue, nullptr), E_FAIL);
    EXPECT_EQ(fresh->SetTargetDistributor(nullptr), S_OK);
    EXPECT_EQ(fresh->PostNotification(kValue, nullptr), E_FAIL) << "a null target is not stored";
    EXPECT_EQ(fresh->SetTargetDistributor(target), S_OK);
    EXPECT_EQ(fresh->PostNotification(kValue, nullptr), S_OK);
    EXPECT_EQ(fresh->SetTargetDistributor(target), E_FAIL);
    fresh->Close();
}

TEST_F(NotificationQueueDrain, ThreeHundredPostsComeOutInOrder) {
    std::vector<RCPtr<LNotification>> posted;
    for (int i = 0; i < 300; ++i) {
        posted.push_back(Post(i % 2 == 0 ? kValue : kOther));
    }
    std::vector<const LNotification*> delivered;
    // Records pointer identity, so the check proves order and not just the notification IDs.
    client->OnReceive([&delivered](RecordingClient&, const RCPtr<LNotificationDistributor>&,
                                   const RCPtr<LNotification>& n) { delivered.push_back(n.Get()); });
    EXPECT_FALSE(queue->ProcessQueue(false));
    ASSERT_EQ(delivered.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(delivered[i], posted[i].Get()) << i;
    }
}

TEST_F(NotificationQueueDrain, PostsMadeDuringADrainWaitForTheNext) {
    Post(kValue);
    // During delivery of kValue the handler removes itself, then posts kOther into the queue that
    // is draining.
    client->OnReceive(
        [this](RecordingClient& self, const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>& n) {
            if (n->GetID() == QV::GetNotificationID(kValue)) {
                self.OnReceive(nullptr);
                queue->PostNotification(kOther, nullptr);
            }
        });
    log.clear();
    // true shows that something waits after the drain: kOther was posted during the drain and is
    // not delivered by it, yet the idle notification still is.
    EXPECT_TRUE(queue->ProcessQueue(true));
    EXPECT_EQ(log, (Log{"R:NID_VALUE_CHANGE", "R:NID_IDLE"}));
    log.clear();
    EXPECT_FALSE(queue->ProcessQueue(false));
    EXPECT_EQ(log, Log{"R:NID_SELECTION_CHANGE"});
}

// A drain started inside a delivery sends only its idle notification and leaves kOther for the
// outer drain, which goes on afterwards.
TEST_F(NotificationQueueDrain, DrainFromInsideADeliveryOnlySendsIdle) {
    Post(kValue);
    Post(kOther);
    Log inner;
    client->OnReceive([this, &inner](RecordingClient& self, const RCPtr<LNotificationDistributor>&,
                                     const RCPtr<LNotification>&) {
        self.OnReceive(nullptr);
        const size_t before = log.size();
        queue->ProcessQueue(true);
        inner.assign(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
    });
    // The outer drain runs with idle unset, so the single R:NID_IDLE comes from the inner drain.
    EXPECT_EQ(Drain(false), (Log{"R:NID_VALUE_CHANGE", "R:NID_IDLE", "R:NID_SELECTION_CHANGE"}));
    EXPECT_EQ(inner, Log{"R:NID_IDLE"});
}

TEST_F(NotificationQueueDrain, CoalescingRegistrationGetsTheLastPostInItsPlace) {
    const RCPtr<RecordingClient> status = RecordingClient::Create("S", &log);
    // With kCoalesce, S gets one delivery for all three kStatus posts: the last one, delivered
    // after kOther and before the final kValue.
    status->RegisterForNotification(target, kStatus, LNotificationDistributor::kCoalesce);
    Post(kValue);
    const RCPtr<LNotification> first = Post(kStatus);
    Post(kOther);
    Post(kStatus);
    const RCPtr<LNotification> third = Post(kStatus);
    Post(kValue);
    EXPECT_EQ(Drain(false), (Log{"R:NID_VALUE_CHANGE", "R:NID_SELECTION_CHANGE", "S:NID_SET_STATUS_TEXT",
                                 "R:NID_VALUE_CHANGE"}));
    EXPECT_EQ(status->Received(), 1);
    EXPECT_EQ(status->Last().Get(), third.Get());
    // An earlier post that coalescing dropped is no longer marked as posted.
    EXPECT_FALSE(first->IsPosted());

    // Sent directly, never marked: not delivered.
    target->Notify(LNotification::Create(kStatus));
    EXPECT_EQ(status->Received(), 1);
}

TEST_F(NotificationQueueDrain, PostingReceiverQueuesACopyUntilClosed) {
    const RCPtr<QVTest::Item> param = QVTest::Item::Create(3);
    const RCPtr<LNotification> original = LNotification::Create(kValue, param);
    // The receiver queues what it receives instead of delivering it, and it cannot be unregistered
    // from the target.
    const RCPtr<LNotificationQueue::LPostingReceiver> receiver = queue->GetPostingReceiver();
    ASSERT_TRUE(receiver);
    EXPECT_EQ(receiver->UnregisterForNotification(target, kValue), E_FAIL);

    // Any sender is accepted; the queue holds a copy, so the original is never marked, and the
    // copy delivered later carries the same parameter object.
    receiver->ReceiveNotification(CountedDistributor::Create(), original);
    EXPECT_FALSE(original->IsPosted());
    EXPECT_EQ(queue->GetPendingCount(), 1u);
    EXPECT_EQ(Drain(false), Log{"R:NID_VALUE_CHANGE"});
    EXPECT_NE(client->Last().Get(), original.Get());
    EXPECT_EQ(client->Last()->GetParam().Get(), param.Get());

    queue->Close();
    // After Close the receiver queues nothing, and the queue no longer hands out a receiver.
    receiver->ReceiveNotification(target, original);
    EXPECT_EQ(queue->GetPendingCount(), 0u);
    EXPECT_FALSE(queue->GetPostingReceiver());
}

TEST_F(NotificationQueueDrain, ClosedQueueDropsWhatWaitsAndTakesNothing) {
    const RCPtr<LNotification> n = Post(kValue);
    queue->Close();
    // Close unmarks and drops everything that waits and then refuses new posts and targets.
    EXPECT_FALSE(n->IsPosted());
    EXPECT_EQ(queue->GetPendingCount(), 0u);
    EXPECT_EQ(queue->PostNotification(kValue, nullptr), E_FAIL);
    EXPECT_EQ(queue->SetTargetDistributor(target), E_FAIL);
    EXPECT_TRUE(Drain(true).empty()) << "no target: not even the idle notification";
    // An internal count of 0 and a reference count of 1 show that the closed queue has let go of
    // its target and of its queued items.
    EXPECT_EQ(queue->GetInternalRefCount(), 0);
    EXPECT_EQ(queue->GetRefCount(), 1);
}

// A listener of "NID_IDLE" that says when it next needs an idle pass.
class DueClient : public LNotificationClient {
public:
    // due is what the client answers when asked for its next idle pass; a negative answer does not
    // count as a request.
    explicit DueClient(int32_t due) : due(due) {}
    int32_t GetNextIdlePassMs() override { return due; }
    int32_t due;
};

// The queue answers the soonest of its idle listeners' answers; listeners of other notifications
// do not count, and one that needs every pass (0) wins over any delay.
TEST(NotificationQueueIdlePass, TheSoonestIdleListenerDecides) {
    const RCPtr<CountedDistributor> target = CountedDistributor::Create();
    const RCPtr<LNotificationQueue> queue(new LNotificationQueue);
    ASSERT_EQ(queue->SetTargetDistributor(target), S_OK);
    // A negative result means no idle listener asks for a pass.
    EXPECT_LT(queue->GetSoonestIdlePassMs(), 0) << "nobody listens";
    const RCPtr<DueClient> other(new DueClient(5));
    other->RegisterForNotification(target, kValue, 0);
    EXPECT_LT(queue->GetSoonestIdlePassMs(), 0) << "a listener of another notification";
    const RCPtr<DueClient> caret(new DueClient(500));
    const RCPtr<DueClient> tip(new DueClient(-1));
    caret->RegisterForNotification(target, kIdle, 0);
    tip->RegisterForNotification(target, kIdle, 0);
    // tip answers -1, so caret's 500 is the soonest.
    EXPECT_EQ(queue->GetSoonestIdlePassMs(), 500);
    tip->due = 120;
    EXPECT_EQ(queue->GetSoonestIdlePassMs(), 120);
    caret->due = 0;
    EXPECT_EQ(queue->GetSoonestIdlePassMs(), 0);
    caret->UnregisterForNotification(target, kIdle);
    EXPECT_EQ(queue->GetSoonestIdlePassMs(), 120);
    for (const RCPtr<DueClient>& client : {other, caret, tip}) {
        client->UnregisterAll();
    }
    queue->Close();
}

TEST(NotificationQueueWithoutTarget, IdleDrainDeliversNothing) {
    const RCPtr<LNotificationQueue> queue(new LNotificationQueue);
    // Without a target even an idle drain delivers nothing, and there is nothing to discard.
    EXPECT_FALSE(queue->ProcessQueue(true));
    EXPECT_FALSE(queue->ProcessQueue(false));
    EXPECT_FALSE(queue->DiscardPendingNotifications());
    queue->Close();
}

// Debug builds check lock order: taking either lock while the other is held aborts with a message
// naming both locks.
TEST(NotificationLockOrder, LocksAreNeverHeldTogether) {
#ifdef NDEBUG
    GTEST_SKIP() << "checked in debug builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            QV::QueueLockCheck ring;
            QV::NotificationLockScope lock;
        },
        "notification lock is taken while the queue lock is held");
    EXPECT_DEATH(
        {
            QV::NotificationLockScope lock;
            QV::QueueLockCheck ring;
        },
        "queue lock is taken while the notification lock is held");
#endif
}

class NotificationQueueLifetime : public ::testing::Test {
protected:
    // Live counters are reset here and must be zero at the end, so each test shows that its
    // objects were destroyed.
    void SetUp() override {
        RecordingClient::Live() = 0;
        CountedDistributor::Live() = 0;
        QVTest::Item::Live() = 0;
    }
    void TearDown() override {
        EXPECT_EQ(RecordingClient::Live(), 0);
        EXPECT_EQ(CountedDistributor::Live(), 0);
        EXPECT_EQ(QVTest::Item::Live(), 0);
    }
};

TEST_F(NotificationQueueLifetime, OwnerGoesAtItsLastOutsideReleaseWithWhatWaitsInIt) {
    RCPtr<QueueOwner> owner = QueueOwner::Create();
    const RCPtr<RecordingClient> client = RecordingClient::Create("R", nullptr);
    client->RegisterForNotification(owner, kValue, LNotificationDistributor::kCoalesce);
    owner->PostNotification(kValue, QVTest::Item::Create(1));
    // Dropping the last outside reference destroys the owner together with the notification and
    // item waiting in it, and takes the client's registration with it.
    owner = nullptr;
    EXPECT_EQ(CountedDistributor::Live(), 0);
    EXPECT_EQ(client->GetRegistrationCount(), 0);
}

TEST_F(NotificationQueueLifetime, OwnerReleasedDuringItsDrainLivesUntilTheDrainEnds) {
    RCPtr<QueueOwner> owner = QueueOwner::Create();
    const RCPtr<RecordingClient> client = RecordingClient::Create("R", nullptr);
    client->RegisterForNotification(owner, kValue, 0);
    client->RegisterForNotification(owner, kIdle, 0);
    owner->PostNotification(kValue, nullptr);
    owner->PostNotification(kValue, QVTest::Item::Create(2));
    // The callback clears itself and then drops the test's reference to the owner during the first
    // delivery, while ProcessQueue is still running on it.
    client->OnReceive(
        [&owner](RecordingClient& self, const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
            self.OnReceive(nullptr);
            owner = nullptr;
        });
    QueueOwner* const raw = owner.Get();
    EXPECT_FALSE(raw->ProcessQueue(true));
    // 3 is both kValue posts plus the idle notification: the drain runs to its end, and only then
    // does the owner go and the client's registrations with it.
    EXPECT_EQ(client->Received(), 3);
    EXPECT_EQ(CountedDistributor::Live(), 0);
    EXPECT_EQ(client->GetRegistrationCount(), 0);
}

TEST_F(NotificationQueueLifetime, QueueClosedByOneOfItsDeliveriesStopsDraining) {
    const RCPtr<QueueOwner> owner = QueueOwner::Create();
    const RCPtr<RecordingClient> client = RecordingClient::Create("R", nullptr);
    client->RegisterForNotification(owner, kValue, 0);
    client->RegisterForNotification(owner, kIdle, 0);
    const RCPtr<LNotification> second = LNotification::Create(kValue, QVTest::Item::Create(3));
    owner->PostNotification(kValue, nullptr);
    owner->PostNotification(second);
    // The first delivery closes the queue, so the second post is never delivered, is unmarked, and
    // no idle notification follows.
    client->OnReceive(
        [&owner](RecordingClient& self, const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
            self.OnReceive(nullptr);
            owner->Close();
        });
    EXPECT_FALSE(owner->ProcessQueue(true));
    EXPECT_EQ(client->Received(), 1);
    EXPECT_FALSE(second->IsPosted());
    // Clears the client's registrations before the test's references go, so the teardown checks
    // can find every object destroyed.
    owner->UnregisterAllClients();
}

}  // namespace
