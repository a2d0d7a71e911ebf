/*
 * Tests how LNotificationDistributor registers clients and walks them to deliver notifications.
 * Scene builds a distributor with clients A, B and C, and Walk returns the log of a single Notify.
 * Once installs a handler that clears itself and then runs an action, so a registration can be
 * changed from inside one delivery. The tests cover registrations changed during a walk, nested
 * Notify, coalescing registrations that Notify alone skips, and result codes. They also cover the
 * lock-free HasClientsFor, the reference counts kept between both sides, and lifetimes when a
 * sender or client is dropped mid-walk.
 */
#include "RIZozivirod/Notification/NotificationDistributor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "RIZozivirod/Notification/NotificationTestNames.h"
#include "RIZozivirod/Notification/NotificationTestSupport.h"

namespace {

using QV::E_FAIL;
using QV::E_INVALIDARG;
using QV::GetNotificationID;
using QV::LNotification;
using QV::LNotificationClient;
using QV::LNotificationDistributor;
using QV::RCPtr;
using QV::S_FALSE;
using QV::S_OK;
using QVTest::CountedDistributor;
using QVTest::DeliveryLog;
using QVTest::kOther;
using QVTest::kValue;
using QVTest::Log;
using QVTest::RecordingClient;

constexpr int32_t kCoalesce = LNotificationDistributor::kCoalesce;

// A distributor with clients A, B and C registered in that order for kValue.
struct Scene {
    DeliveryLog log;
    RCPtr<CountedDistributor> distributor = CountedDistributor::Create();
    // The map holds the test's only reference to each client, so erasing or clearing an entry can
    // release that client.
    std::map<std::string, RCPtr<RecordingClient>> clients;

    Scene() {
        for (const char* name : {"A", "B", "C"}) {
            Add(name, 0);
        }
    }

    // Adding a name that is already there replaces the map's client with a new one and registers
    // it with the given flags.
    RecordingClient& Add(const std::string& name, int32_t flags) {
        RCPtr<RecordingClient>& client = clients[name];
        client = RecordingClient::Create(name, &log);
        client->RegisterForNotification(distributor, kValue, flags);
        return *client;
    }

    RecordingClient& operator[](const std::string& name) { return *clients.at(name); }

    // The log is cleared first, so the result holds only what this one Notify delivered.
    Log Walk(const char16_t* name = kValue) {
        log.clear();
        distributor->Notify(LNotification::Create(name));
        return log;
    }
};

// The handler clears itself before running the action, so an action that causes another delivery
// to the same client does not run again.
void Once(RecordingClient& client, std::function<void(RecordingClient&)> action) {
    client.OnReceive(
        [action](RecordingClient& self, const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
            self.OnReceive(nullptr);
            action(self);
        });
}

// Each case is arranged on a fresh Scene and walked twice. The first walk shows the effect of a
// change made during delivery, and the second shows the registrations left afterwards. A plain
// walk serves the latest registration first: C, B, A.
TEST(NotificationDispatch, WalkSurvivesRegistrationChangesMadeByReceivers) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> arrange;
        Log first;
        Log second;
    };
    const Log all = {"C:NID_VALUE_CHANGE", "B:NID_VALUE_CHANGE", "A:NID_VALUE_CHANGE"};
    const std::vector<Case> cases = {
        {"last registered first", [](Scene&) {}, all, all},
        {"B unregisters A while served",
         [](Scene& s) {
             // A has not been served yet when B removes it, so even the first walk skips A.
             Once(s["B"],
                  [&s](RecordingClient&) { s["A"].UnregisterForNotification(s.distributor, kValue); });
         },
         {"C:NID_VALUE_CHANGE", "B:NID_VALUE_CHANGE"},
         {"C:NID_VALUE_CHANGE", "B:NID_VALUE_CHANGE"}},
        {"C unregisters itself",
         [](Scene& s) {
             // C is already being served when it removes itself, so the first walk is complete and
             // only the second walk lacks C.
             Once(s["C"],
                  [&s](RecordingClient& self) { self.UnregisterForNotification(s.distributor, kValue); });
         },
         all,
         {"B:NID_VALUE_CHANGE", "A:NID_VALUE_CHANGE"}},
        {"B unregisters itself and C, served already",
         [](Scene& s) {
             // C was served before B removed it, and A is still reached after B leaves in the
             // middle of its own delivery.
             Once(s["B"], [&s](RecordingClient& self) {
                 s["C"].UnregisterForNotification(s.distributor, kValue);
                 self.UnregisterForNotification(s.distributor, kValue);
             });
         },
         all,
         {"A:NID_VALUE_CHANGE"}},
        {"A, served last, unregisters B and C",
         [](Scene& s) {
             // A is the last one served, so removing B and C affects only the next walk.
             Once(s["A"], [&s](RecordingClient&) {
                 s["B"].UnregisterForNotification(s.distributor, kValue);
                 s["C"].UnregisterForNotification(s.distributor, kValue);
             });
         },
         all,
         {"A:NID_VALUE_CHANGE"}},
        {"D registers during a delivery",
         [](Scene& s) { Once(s["C"], [&s](RecordingClient&) { s.Add("D", 0); }); },
         all,
         {"D:NID_VALUE_CHANGE", "C:NID_VALUE_CHANGE", "B:NID_VALUE_CHANGE", "A:NID_VALUE_CHANGE"}},
        {"a registration made again keeps its place",
         [](Scene& s) { s["A"].RegisterForNotification(s.distributor, kValue, 6); }, all, all},
    };
    // The case name is traced so that a failing EXPECT reports which arrangement failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.arrange(scene);
        EXPECT_EQ(scene.Walk(), c.first);
        EXPECT_EQ(scene.Walk(), c.second);
    }
}

// The inner Notify from B serves C, B and A. The outer walk, resumed after B, stops because the
// inner walk already reached the end, so A is logged once.
TEST(NotificationDispatch, NestedNotifyOfTheSameIdentifierEndsTheOuterWalkWhereItEnded) {
    Scene scene;
    Once(scene["B"],
         [&scene](RecordingClient&) { scene.distributor->Notify(LNotification::Create(kValue)); });
    EXPECT_EQ(scene.Walk(), (Log{"C:NID_VALUE_CHANGE", "B:NID_VALUE_CHANGE", "C:NID_VALUE_CHANGE",
                                 "B:NID_VALUE_CHANGE", "A:NID_VALUE_CHANGE"}));

    // Another identifier has a walk of its own.
    scene["A"].RegisterForNotification(scene.distributor, kOther, 0);
    // A nested walk of kOther serves only A and does not end the kValue walk, which still goes on
    // to A.
    Once(scene["B"],
         [&scene](RecordingClient&) { scene.distributor->Notify(LNotification::Create(kOther)); });
    EXPECT_EQ(scene.Walk(), (Log{"C:NID_VALUE_CHANGE", "B:NID_VALUE_CHANGE", "A:NID_SELECTION_CHANGE",
                                 "A:NID_VALUE_CHANGE"}));
}

// Registering B again with kCoalesce replaces its flags, so the walk passes over B.
TEST(NotificationDispatch, CoalescingRegistrationIsNeverServedByNotifyAlone) {
    Scene scene;
    scene["B"].RegisterForNotification(scene.distributor, kValue, kCoalesce);
    EXPECT_EQ(scene.Walk(), (Log{"C:NID_VALUE_CHANGE", "A:NID_VALUE_CHANGE"}));

    // Only coalescing registrations: nothing is delivered, and that is still a walk.
    Scene lone;
    // Clearing the map drops A, B and C, whose registrations go with them, leaving only Q.
    lone.clients.clear();
    lone.Add("Q", kCoalesce);
    // S_OK rather than S_FALSE: the identifier has a pool with a registration, even though nothing
    // is delivered.
    EXPECT_EQ(lone.distributor->Notify(LNotification::Create(kValue)), S_OK);
    EXPECT_EQ(lone["Q"].Received(), 0);
}

TEST(NotificationDispatch, NotifyResults) {
    Scene scene;
    // Whether anyone would be reached answers as Notify does, for a name given as an identifier
    // or as text of its own.
    const std::u16string valueText(kValue);
    // A null notification is refused as invalid, and a null name has no clients.
    EXPECT_EQ(scene.distributor->Notify(nullptr), E_INVALIDARG);
    EXPECT_FALSE(scene.distributor->HasClientsFor(nullptr));
    // S_FALSE is returned when no pool exists for the identifier.
    EXPECT_EQ(scene.distributor->Notify(LNotification::Create(u"NID_NOBODY_LISTENS")), S_FALSE);
    EXPECT_FALSE(scene.distributor->HasClientsFor(u"NID_NOBODY_LISTENS"));
    EXPECT_EQ(scene.distributor->Notify(LNotification::Create(kValue)), S_OK);
    // The identifier pointer and a separate copy of the text give the same answer.
    EXPECT_TRUE(scene.distributor->HasClientsFor(GetNotificationID(kValue)));
    EXPECT_TRUE(scene.distributor->HasClientsFor(valueText.c_str()));
    EXPECT_FALSE(scene.distributor->HasClientsFor(kOther));
    for (const char* name : {"A", "B", "C"}) {
        scene[name].UnregisterAll();
    }
    // Once every client has unregistered, the empty pool still exists but Notify answers S_FALSE,
    // as if it had none.
    EXPECT_EQ(scene.distributor->Notify(LNotification::Create(kValue)), S_FALSE) << "the pool stays, empty";
    EXPECT_FALSE(scene.distributor->HasClientsFor(valueText.c_str()));
}

// The answer without the lock is exact for every name, those that share a place in the quick
// check with a registered one included, and follows registrations after a pool emptied.
TEST(NotificationDispatch, HasClientsForIsExactForManyNamesAndAfterThePoolEmptied) {
    DeliveryLog log;
    const RCPtr<CountedDistributor> distributor = CountedDistributor::Create();
    const RCPtr<RecordingClient> client = RecordingClient::Create("A", &log);
    EXPECT_FALSE(distributor->HasClientsFor(kValue)) << "nothing registered";
    client->RegisterForNotification(distributor, kValue, 0);
    std::vector<std::u16string> others;
    // Each of the 300 names is distinct: i = 30 gives 30 % 7 + 1 = 3 X's, 'A' + 30 % 26 = 'E' and
    // 'a' + 30 / 26 = 'b', so NID_UNHEARD_XXXEb. No two values of i below 300 share both letters.
    for (int i = 0; i < 300; ++i) {
        others.push_back(u"NID_UNHEARD_" + std::u16string(static_cast<size_t>(i % 7) + 1, u'X') +
                         static_cast<char16_t>(u'A' + i % 26) + static_cast<char16_t>(u'a' + i / 26));
    }
    for (const std::u16string& name : others) {
        EXPECT_FALSE(distributor->HasClientsFor(name.c_str()));
    }
    EXPECT_TRUE(distributor->HasClientsFor(kValue));
    // The answer goes false when the only registration leaves, and true again when it comes back,
    // with delivery still working.
    client->UnregisterForNotification(distributor, kValue);
    EXPECT_FALSE(distributor->HasClientsFor(kValue));
    client->RegisterForNotification(distributor, kValue, 0);
    EXPECT_TRUE(distributor->HasClientsFor(kValue));
    EXPECT_EQ(distributor->Notify(LNotification::Create(kValue)), S_OK);
    EXPECT_EQ(log, (Log{"A:NID_VALUE_CHANGE"}));
    client->UnregisterAll();
}

// A client registered on another thread is reported, and served, as soon as its registration
// has returned, while this thread keeps asking without the lock.
TEST(NotificationDispatch, HasClientsForSeesARegistrationMadeOnAnotherThread) {
    DeliveryLog log;
    const RCPtr<CountedDistributor> distributor = CountedDistributor::Create();
    const RCPtr<RecordingClient> client = RecordingClient::Create("A", &log);
    std::atomic<bool> registered{false};
    std::thread registrar([&] {
        client->RegisterForNotification(distributor, kValue, 0);
        registered.store(true, std::memory_order_release);
    });
    // Once seen, the registration (never removed here) stays seen.
    bool seen = false;
    bool lost = false;
    // Polls without the lock while the other thread registers. lost records whether a true answer
    // ever turned false again.
    while (!registered.load(std::memory_order_acquire)) {
        const bool now = distributor->HasClientsFor(kValue);
        lost = lost || (seen && !now);
        seen = now;
    }
    EXPECT_FALSE(lost);
    // The acquire load pairs with the release store, so after the loop the registration has
    // returned and has to be visible.
    EXPECT_TRUE(distributor->HasClientsFor(kValue));
    registrar.join();
    EXPECT_EQ(distributor->Notify(LNotification::Create(kValue)), S_OK);
    EXPECT_EQ(log, (Log{"A:NID_VALUE_CHANGE"}));
    client->UnregisterAll();
}

TEST(NotificationDispatch, NotifyClientServesOneRegistrationForACallerWalkingItself) {
    Scene scene;
    // The pool of kValue is walked by hand, as Notify would do, one index per NotifyClient call.
    const RCPtr<LNotificationDistributor::LNotificationClientPool> pool =
        scene.distributor->FindClientPool(GetNotificationID(kValue));
    ASSERT_TRUE(pool);
    const RCPtr<LNotificationDistributor> sender(scene.distributor);
    const RCPtr<LNotification> n = LNotification::Create(kValue);

    // C removes B (below it) while served: the walk goes on at A.
    Once(scene["C"],
         [&scene](RecordingClient&) { scene["B"].UnregisterForNotification(scene.distributor, kValue); });
    // C is served at index 2 and removes B while it is served. The call answers 1, and the next
    // call at 0 serves A, so B is never reached.
    EXPECT_EQ(pool->NotifyClient(sender, 2, n), 1);
    EXPECT_EQ(pool->NotifyClient(sender, 0, n), 0);
    EXPECT_EQ(scene.log, (Log{"C:NID_VALUE_CHANGE", "A:NID_VALUE_CHANGE"}));

    // A coalescing registration that was not marked is passed over: the index comes back.
    scene["A"].RegisterForNotification(scene.distributor, kValue, kCoalesce);
    // A, now coalescing and not marked, is not served: its count stays at the 1 delivery from
    // above, and the index given is returned unchanged.
    EXPECT_EQ(pool->NotifyClient(sender, 0, n), 0);
    EXPECT_EQ(scene["A"].Received(), 1);
}

// Notifies one distributor on this thread while another thread registers and unregisters
// clients of the same identifier: no notification reaches a client twice, and the client
// registered throughout receives every one.
TEST(NotificationDispatch, RegistrationsChangedOnAnotherThreadDuringWalks) {
    class SequenceClient : public LNotificationClient {
    public:
        void ReceiveNotification(const RCPtr<LNotificationDistributor>&,
                                 const RCPtr<LNotification>& n) override {
            // Each notification is a distinct object, so receiving the same address as the
            // previous delivery means one notification was delivered twice.
            twice = twice || last.exchange(n.Get()) == n.Get();
            received.fetch_add(1);
        }
        std::atomic<int64_t> received{0};
        std::atomic<const LNotification*> last{nullptr};
        std::atomic<bool> twice{false};
    };
    const RCPtr<CountedDistributor> distributor = CountedDistributor::Create();
    const RCPtr<SequenceClient> steady(new SequenceClient);
    steady->RegisterForNotification(distributor, kValue, 0);
    std::vector<RCPtr<SequenceClient>> churning;
    for (int i = 0; i < 6; ++i) {
        churning.emplace_back(new SequenceClient);
    }
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        // Cycles through the six clients, registering each that has no registration and
        // unregistering each that has one, until the walks end.
        for (uint32_t round = 0; !stop; ++round) {
            SequenceClient& client = *churning[round % churning.size()];
            if (client.GetRegistrationCount() == 0) {
                client.RegisterForNotification(distributor, kValue, 0);
            } else {
                client.UnregisterForNotification(distributor, kValue);
            }
        }
    });
    // Every notification is kept, so each has an address of its own.
    constexpr int kNotifications = 20000;
    std::vector<RCPtr<LNotification>> sent;
    for (int i = 0; i < kNotifications; ++i) {
        sent.push_back(LNotification::Create(kValue));
        distributor->Notify(sent.back());
    }
    stop = true;
    changer.join();
    // steady is registered the whole time, so it must get all 20000 notifications despite the
    // changes made alongside.
    EXPECT_EQ(steady->received.load(), kNotifications);
    EXPECT_FALSE(steady->twice.load());
    for (const RCPtr<SequenceClient>& client : churning) {
        EXPECT_FALSE(client->twice.load());
        client->UnregisterAll();
    }
    steady->UnregisterAll();
}

TEST(NotificationRegistration, RegisteringTwiceReplacesTheFlagsAndCountsOnce) {
    DeliveryLog log;
    const RCPtr<CountedDistributor> d = CountedDistributor::Create();
    const RCPtr<RecordingClient> a = RecordingClient::Create("A", &log);
    const char16_t* id = GetNotificationID(kValue);
    // RegisterForNotification answers the identifier pointer, which is the same for repeated
    // registrations.
    EXPECT_EQ(a->RegisterForNotification(d, kValue, 2), id);
    // Register on the distributor answers S_FALSE for a client already registered, and still takes
    // the new flags.
    EXPECT_EQ(d->Register(RCPtr<LNotificationClient>(a), kValue, 4), S_FALSE);
    EXPECT_EQ(a->RegisterForNotification(d, kValue, 8), id);
    EXPECT_EQ(a->GetRegistrationCount(), 1);
    // A repeated registration adds no second internal reference or count.
    EXPECT_EQ(a->GetInternalRefCount(), 1);
    EXPECT_EQ(d->GetRegistrationCount(), 1);
    int32_t flags = 0;
    EXPECT_EQ(d->GetRegistrationFlags(RCPtr<LNotificationClient>(a), kValue, flags), S_OK);
    EXPECT_EQ(flags, 8);
    EXPECT_EQ(d->FindClientPool(id)->GetFlags(), 8) << "the union is rebuilt when flags change";
    d->Notify(LNotification::Create(kValue));
    EXPECT_EQ(a->Received(), 1);
}

// A null distributor, a null name and an empty name each refuse registration. Once a registration
// exists, unregistering with a null distributor or name is invalid, while asking for an identifier
// never registered gives S_FALSE.
TEST(NotificationRegistration, ResultCodesOfRefusedAndEmptyRequests) {
    const RCPtr<CountedDistributor> d = CountedDistributor::Create();
    const RCPtr<RecordingClient> a = RecordingClient::Create("A", nullptr);
    const RCPtr<LNotificationClient> client(a);
    const RCPtr<LNotificationDistributor> none;

    // Nothing registered yet: 1 even for a null distributor.
    EXPECT_EQ(a->UnregisterForNotification(none, kValue), S_FALSE);
    EXPECT_EQ(a->RegisterForNotification(none, kValue, 0), nullptr);
    EXPECT_EQ(a->RegisterForNotification(d, u"", 0), nullptr);
    EXPECT_EQ(a->RegisterForNotification(d, nullptr, 0), nullptr);
    EXPECT_EQ(a->GetRegistrationCount(), 0);

    a->RegisterForNotification(d, kValue, 0);
    EXPECT_EQ(a->UnregisterForNotification(none, kValue), E_INVALIDARG);
    EXPECT_EQ(a->UnregisterForNotification(d, nullptr), E_INVALIDARG);
    EXPECT_EQ(a->UnregisterForNotification(d, u""), E_INVALIDARG);
    EXPECT_EQ(a->UnregisterForNotification(d, kOther), S_FALSE);

    EXPECT_EQ(d->Register(nullptr, kValue, 0), E_INVALIDARG);
    // Register answers S_FALSE for an empty name, where Unregister below answers E_INVALIDARG.
    EXPECT_EQ(d->Register(client, u"", 0), S_FALSE);
    EXPECT_EQ(d->Unregister(nullptr, kValue), E_INVALIDARG);
    EXPECT_EQ(d->Unregister(client, u""), E_INVALIDARG);
    EXPECT_EQ(d->UnregisterClientFromAll(nullptr), E_INVALIDARG);

    // 42 marks that a failed lookup leaves the output untouched.
    int32_t flags = 42;
    EXPECT_EQ(d->GetRegistrationFlags(client, u"", flags), E_FAIL);
    EXPECT_EQ(d->GetRegistrationFlags(client, u"NID_NEVER_REGISTERED", flags), E_FAIL);
    EXPECT_EQ(d->GetRegistrationFlags(RCPtr<LNotificationClient>(RecordingClient::Create("B", nullptr)),
                                      kValue, flags),
              E_FAIL);
    EXPECT_EQ(flags, 42);

    EXPECT_EQ(a->UnregisterForNotification(d, kValue), S_OK);
    // A second unregistering finds nothing, so it answers S_FALSE.
    EXPECT_EQ(a->UnregisterForNotification(d, kValue), S_FALSE);
}

TEST(NotificationRegistration, ReferencesAreCountedWhileRegistered) {
    const RCPtr<CountedDistributor> d = CountedDistributor::Create();
    const RCPtr<RecordingClient> a = RecordingClient::Create("A", nullptr);
    a->RegisterForNotification(d, kValue, 0);
    a->RegisterForNotification(d, kOther, 0);
    // One per registration, and one for the list of distributors with registrations.
    EXPECT_EQ(d->GetRefCount(), 4);
    EXPECT_EQ(d->GetInternalRefCount(), 3);
    EXPECT_EQ(a->GetRefCount(), 3);
    EXPECT_EQ(a->GetInternalRefCount(), 2);

    a->UnregisterForNotification(d, kValue);
    // A is still registered for kOther, so the distributor still has it.
    EXPECT_TRUE(d->HasClient(RCPtr<LNotificationClient>(a)));
    a->UnregisterForNotification(d, kOther);
    EXPECT_FALSE(d->HasClient(RCPtr<LNotificationClient>(a)));
    EXPECT_EQ(d->GetRefCount(), 1);
    EXPECT_EQ(d->GetInternalRefCount(), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(a->GetInternalRefCount(), 0);
}

TEST(NotificationRegistration, UnregisterAllRemovesEveryRegistrationWithEveryDistributor) {
    const RCPtr<CountedDistributor> first = CountedDistributor::Create();
    const RCPtr<CountedDistributor> second = CountedDistributor::Create();
    const RCPtr<RecordingClient> a = RecordingClient::Create("A", nullptr);
    a->RegisterForNotification(first, kValue, 0);
    a->RegisterForNotification(first, kOther, 0);
    a->RegisterForNotification(second, kValue, 0);
    // The result counts the registrations removed across both distributors, so a second call
    // removes 0.
    EXPECT_EQ(a->UnregisterAll(), 3);
    EXPECT_EQ(a->UnregisterAll(), 0);
    for (CountedDistributor* d : {first.Get(), second.Get()}) {
        EXPECT_FALSE(d->HasClient(RCPtr<LNotificationClient>(a)));
        EXPECT_EQ(d->GetInternalRefCount(), 0);
        EXPECT_EQ(d->GetRefCount(), 1);
    }
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(a->GetInternalRefCount(), 0);
}

TEST(NotificationRegistration, UnregisterAllClientsAsksEachClientToLeave) {
    Scene scene;
    scene["B"].RegisterForNotification(scene.distributor, kOther, 0);
    // B's extra kOther registration is removed too, and the distributor is left with only the
    // test's reference.
    EXPECT_EQ(scene.distributor->UnregisterAllClients(), S_OK);
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_EQ(scene[name].GetRegistrationCount(), 0) << name;
    }
    EXPECT_EQ(scene.distributor->GetRegistrationCount(), 0);
    EXPECT_EQ(scene.distributor->GetInternalRefCount(), 0);
    EXPECT_EQ(scene.distributor->GetRefCount(), 1);
}

// A distributor that breaks its cycles itself at its last outside release, as controls do.
class SelfReleasingDistributor : public CountedDistributor {
public:
    static RCPtr<SelfReleasingDistributor> Create() {
        return RCPtr<SelfReleasingDistributor>(new SelfReleasingDistributor);
    }
    int32_t ReleaseInternalReferences() override {
        UnregisterAllClients();
        return GetInternalRefCount() == 0 && GetRefCount() == 1 ? S_OK : E_FAIL;
    }
};

// Live counters are zeroed before each test, and TearDown requires every client and distributor
// created to have been freed.
class NotificationLifetime : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingClient::Live() = 0;
        CountedDistributor::Live() = 0;
    }
    void TearDown() override {
        EXPECT_EQ(RecordingClient::Live(), 0);
        EXPECT_EQ(CountedDistributor::Live(), 0);
    }
};

// Dropping the test's only reference frees A despite its two registrations, and both go with it,
// so Notify then finds nobody.
TEST_F(NotificationLifetime, ClientGoesAtItsLastOutsideRelease) {
    const RCPtr<CountedDistributor> d = CountedDistributor::Create();
    RCPtr<RecordingClient> a = RecordingClient::Create("A", nullptr);
    a->RegisterForNotification(d, kValue, 0);
    a->RegisterForNotification(d, kOther, 0);
    a = nullptr;
    EXPECT_EQ(RecordingClient::Live(), 0);
    EXPECT_EQ(d->GetRefCount(), 1);
    EXPECT_EQ(d->Notify(LNotification::Create(kValue)), S_FALSE);
}

// d is dropped, but the registrations keep the distributor alive, so raw stays usable until the
// last client, b, is released.
TEST_F(NotificationLifetime, PlainDistributorLivesUntilItsClientsLeave) {
    RCPtr<CountedDistributor> d = CountedDistributor::Create();
    RCPtr<RecordingClient> a = RecordingClient::Create("A", nullptr);
    RCPtr<RecordingClient> b = RecordingClient::Create("B", nullptr);
    a->RegisterForNotification(d, kValue, 0);
    b->RegisterForNotification(d, kValue, 0);
    CountedDistributor* const raw = d.Get();
    d = nullptr;
    EXPECT_EQ(CountedDistributor::Live(), 1);
    raw->Notify(LNotification::Create(kValue));
    EXPECT_EQ(a->Received(), 1);
    a = nullptr;
    EXPECT_EQ(CountedDistributor::Live(), 1);
    b = nullptr;
    EXPECT_EQ(CountedDistributor::Live(), 0);
}

// The self-releasing distributor goes at its last outside release and takes A's two registrations
// with it, while A stays.
TEST_F(NotificationLifetime, DistributorBreakingItsCyclesGoesWhileItsClientsStay) {
    RCPtr<SelfReleasingDistributor> d = SelfReleasingDistributor::Create();
    const RCPtr<RecordingClient> a = RecordingClient::Create("A", nullptr);
    a->RegisterForNotification(d, kValue, 0);
    a->RegisterForNotification(d, kOther, 0);
    d = nullptr;
    EXPECT_EQ(CountedDistributor::Live(), 0);
    EXPECT_EQ(a->GetRegistrationCount(), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(a->GetInternalRefCount(), 0);
}

// B drops both the sender's last outside reference and its own client during the walk, yet A is
// still served. Both are freed only after Notify returns.
TEST_F(NotificationLifetime, SenderAndClientDroppedDuringTheWalkLiveUntilItEnds) {
    Scene scene;
    RCPtr<SelfReleasingDistributor> sender = SelfReleasingDistributor::Create();
    for (auto& [name, client] : scene.clients) {
        client->RegisterForNotification(sender, kValue, 0);
    }
    // B lets go of the sender's last outside reference, and of its own.
    Once(scene["B"], [&scene, &sender](RecordingClient&) {
        sender = nullptr;
        scene.clients.erase("B");
    });
    SelfReleasingDistributor* const raw = sender.Get();
    EXPECT_EQ(raw->Notify(LNotification::Create(kValue)), S_OK);
    EXPECT_EQ(scene.log, (Log{"C:NID_VALUE_CHANGE", "B:NID_VALUE_CHANGE", "A:NID_VALUE_CHANGE"}));
    EXPECT_EQ(CountedDistributor::Live(), 1) << "only the scene's own distributor is left";
    EXPECT_EQ(RecordingClient::Live(), 2);
    // A keeps its registration with the scene's distributor, while the one with the freed sender
    // is gone.
    EXPECT_EQ(scene["A"].GetRegistrationCount(), 1);
}

}  // namespace
