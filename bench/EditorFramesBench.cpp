#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RIZozivirod/Controls/ComboBox.h"
#include "RIZozivirod/Controls/MainMenu.h"
#include "UITestSupport/EditorFrames.h"

// What a user waits for in the editor's window: from the click (through the root window, as the
// desktop's event arrives) to the presented frame (the invalidated part painted by the program's
// renderer over the last frame), in the product tree with every page built. The median and the
// 95th percentile of the actions are reported in milliseconds: a frame is about 16 ms.

namespace {

using QV::RCPtr;

RCPtr<QV::LControl> Below(::TestSupport::EditorFrames& frames, const std::u16string& path) {
    return frames.At(u"viewDevice/tabControl/" + path);
}

RCPtr<QV::LComboBox> FirstShownCombo(const RCPtr<QV::LControl>& control) {
    if (auto* combo = dynamic_cast<QV::LComboBox*>(control.Get())) {
        return combo->IsVisible(true) ? RCPtr<QV::LComboBox>(combo) : RCPtr<QV::LComboBox>();
    }
    for (uint32_t i = 0; i < control->GetChildren().GetCount(); ++i) {
        if (RCPtr<QV::LComboBox> found = FirstShownCombo(control->GetChildren().GetAt(i, 0))) {
            return found;
        }
    }
    return {};
}

// Runs the timed actions in turn, each followed by its frame, and untimed ones between them (a
// list closed again); reports the percentiles of the timed ones.
void TimeActions(benchmark::State& state, ::TestSupport::EditorFrames& frames,
                 const std::vector<std::function<void()>>& timed, const std::function<void()>& between) {
    std::vector<double> times;
    size_t next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        timed[next]();
        frames.NextFrame();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        next = (next + 1) % timed.size();
        if (between) {
            state.PauseTiming();
            between();
            frames.NextFrame();
            state.ResumeTiming();
        }
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) {
        return times.empty() ? 0.0
                             : times[std::min(times.size() - 1, static_cast<size_t>(share * times.size()))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = times.empty() ? 0.0 : times.back();
}

// A click on each tab button in turn, from FADERS round to PADS.
std::vector<std::function<void()>> TabClicks(::TestSupport::EditorFrames& frames) {
    std::vector<std::function<void()>> clicks;
    for (const char16_t* tab :
         {u"faders", u"ribbonControllers", u"accellerometer", u"sustainPitchVolume", u"keybed", u"pads"}) {
        clicks.emplace_back(
            [&frames, tab] { frames.Click(Below(frames, std::u16string(u"buttonHolder/") + tab)); });
    }
    return clicks;
}

void BM_EditorTabSwitch(benchmark::State& state) {
    ::TestSupport::EditorFrames frames;
    frames.NextFrame();
    const std::vector<std::function<void()>> clicks = TabClicks(frames);
    TimeActions(state, frames, clicks, nullptr);
}
BENCHMARK(BM_EditorTabSwitch)->Iterations(120)->Unit(benchmark::kMillisecond);

// The same clicks with the processor's caches emptied before each, as a user's click finds them
// after the desktop and other programs ran: the window's tree, looks, glyphs and pixels come
// from memory again.
void BM_EditorTabSwitchColdCaches(benchmark::State& state) {
    ::TestSupport::EditorFrames frames;
    frames.NextFrame();
    const std::vector<std::function<void()>> clicks = TabClicks(frames);
    // Larger than any last-level cache of this class of machine.
    std::vector<uint64_t> flood(64u << 20 >> 3);
    uint64_t round = 0;
    TimeActions(state, frames, clicks, [&] {
        ++round;
        for (uint64_t& word : flood) {
            word += round;
        }
        benchmark::DoNotOptimize(flood.data());
    });
}
BENCHMARK(BM_EditorTabSwitchColdCaches)->Iterations(120)->Unit(benchmark::kMillisecond);

// The page arrows of PADS (argument 0) and FADERS (1): right, then left, in turn.
void BM_EditorPageArrow(benchmark::State& state) {
    ::TestSupport::EditorFrames frames;
    const std::u16string page = state.range(0) == 0 ? u"pads" : u"faders";
    frames.Click(Below(frames, u"buttonHolder/" + page));
    frames.NextFrame();
    const RCPtr<QV::LControl> right = Below(frames, u"pageHolder/" + page + u"/rightArrowButton");
    const RCPtr<QV::LControl> left = Below(frames, u"pageHolder/" + page + u"/leftArrowButton");
    TimeActions(state, frames, {[&] { frames.Click(right); }, [&] { frames.Click(left); }}, nullptr);
}
BENCHMARK(BM_EditorPageArrow)->Arg(0)->Arg(1)->Iterations(120)->Unit(benchmark::kMillisecond);

void BM_EditorComboListOpen(benchmark::State& state) {
    ::TestSupport::EditorFrames frames;
    frames.NextFrame();
    const RCPtr<QV::LComboBox> combo = FirstShownCombo(Below(frames, u"pageHolder/pads"));
    const RCPtr<QV::LControl> elsewhere = Below(frames, u"buttonHolder/pads");
    TimeActions(state, frames, {[&] { frames.Click(RCPtr<QV::LControl>(combo)); }},
                [&] { frames.Click(elsewhere); });
}
BENCHMARK(BM_EditorComboListOpen)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_EditorFileMenuOpen(benchmark::State& state) {
    ::TestSupport::EditorFrames frames;
    frames.NextFrame();
    auto* bar = dynamic_cast<QV::LMainMenu*>(frames.At(u"mainMenu").Get());
    const RCPtr<QV::LControl> title(bar->GetMenuAt(0));
    const RCPtr<QV::LControl> elsewhere = Below(frames, u"buttonHolder/pads");
    TimeActions(state, frames, {[&] { frames.Click(title); }}, [&] { frames.Click(elsewhere); });
}
BENCHMARK(BM_EditorFileMenuOpen)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
