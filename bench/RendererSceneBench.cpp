// One full-window scene of a control panel (800 x 600: background, 120 framed rectangles, 40
// bitmaps stretched, tiled and copied, 24 lines of text, a kept meter polyline and a kept
// polygon fill) drawn by the OpenGL renderer headless and by the Cairo renderer. The first
// frame is a renderer's first (every cache empty: textures, glyph atlases, display lists,
// prepared bitmaps), the steady frame one of many with the same renderer.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include "RIZozivirod/Renderer/Gdi/GDIRenderer.h"
#include "RIZozivirod/Renderer/OpenGL/GLRenderer.h"
#include "UITestSupport/HeadlessGL.h"
#include "UITestSupport/TestFonts.h"

namespace {

using namespace QV;

// The same size is used for the background fill, the update region, and renderer and target
// creation.
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

// Built once per benchmark and shared by every frame, so the first-frame runs measure the
// renderer's empty caches and not the scene's construction.
struct Scene {
    Scene() {
        ::TestSupport::UseTestFonts();
        pattern = LBitmap::CreateFilledBitmap({64, 64}, Color::FromARGB(0xFF3060A0));
        RCPtr<LBitmapData> data = pattern->LockData();
        // Each pixel (x, y) gets alpha 0xFF, red x*4, green y*4 and blue 0x80, so (10, 20) becomes
        // 0xFF285080. The largest value, 63*4 = 252, stays under a byte.
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                *data->GetPixelPointer(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 |
                                               static_cast<uint32_t>(y * 4) << 8 | 0x80u;
            }
        }
        font = LFont::GetFont(u"DejaVu Sans", 9.0f, 0);
        for (int i = 0; i < 64; ++i) {
            // The points run from x = 0 to 378 in steps of 6, with y = (i*37) % 50; for example, i
            // = 2 gives y = 24.
            meter.points.push_back({static_cast<float>(i * 6), static_cast<float>((i * 37) % 50)});
        }
        // A six-point L shape inside a 40 x 40 box.
        knob.points = {{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}};
    }

    // Later draws paint over earlier ones, so the order runs background, frames, bitmaps, text,
    // then the meter and knob.
    void Paint(LRenderer& renderer) {
        renderer.FillRect({0, 0, kWidth, kHeight}, Color::FromARGB(0xFF202428), true);
        for (int i = 0; i < 120; ++i) {
            // A grid of 12 columns at 66-pixel steps and 10 rows at 40-pixel steps. The last frame
            // (i = 119) sits at (730, 364) and ends at y = 398, above the bitmaps starting at 410.
            const int32_t x = (i % 12) * 66 + 4;
            const int32_t y = (i / 12) * 40 + 4;
            renderer.DrawRect({x, y, 60, 34}, Color::FromARGB(0xFF303840), Color::FromARGB(0xFF8090A0), 1.0f);
        }
        for (int i = 0; i < 40; ++i) {
            const int32_t x = (i % 10) * 78 + 8;
            const int32_t y = 410 + (i / 10) * 44;
            // Cycles through the first three ResizeType values. The third is drawn 64 wide, the
            // bitmap's own width; the other two are drawn 72 wide.
            const ResizeType type = static_cast<ResizeType>(i % 3);
            renderer.DrawBitmap(pattern, {x, y, i % 3 == 2 ? 64 : 72, 40}, type);
        }
        for (int i = 0; i < 24; ++i) {
            // Three columns 260 pixels apart and eight rows 48 pixels apart.
            renderer.DrawText(u"Preset 12: Warm Pad / Velocity 96", font,
                              {8 + (i % 3) * 260, 8 + (i / 3) * 48}, Color::FromARGB(0xFFE0E8F0));
        }
        renderer.DrawPolyline(meter, Color::FromARGB(0xFF40FF80), {400, 360}, {1, 1}, true);
        renderer.FillPolygon(knob, Color::FromARGB(0xFFFFC040), {740, 360}, {1, 1}, true);
    }

    RCPtr<LBitmap> pattern;
    RCPtr<LFont> font;
    PolylineT<float> meter;
    PolylineT<float> knob;
};

struct Frame {
    RCPtr<LRenderer> renderer;
    RCPtr<LRenderContextInfo> target;

    // The update region is reset to the whole window on every call, so even a steady frame draws
    // and presents all 800 x 600 pixels.
    void Draw(Scene& scene, bool gl) {
        // The whole window is to be drawn and presented.
        target->GetUpdateRegion().Clear();
        target->GetUpdateRegion().AddRect(0, 0, kWidth, kHeight);
        renderer->RenderStart(target);
        scene.Paint(*renderer);
        renderer->RenderFinish(target);
        if (gl) {
            // Waits for the frame's pixels.
            uint32_t pixel = 0;
            glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
            // Keeps the read from being optimised away.
            benchmark::DoNotOptimize(pixel);
        }
    }
};

Frame MakeFrame(int32_t type) {
    Frame frame;
    frame.renderer = LRenderer::Create(type, {0, 0, kWidth, kHeight}, 0);
    // Fills frame.target through its last argument.
    frame.renderer->InitRenderContextInfo({0, 0, kWidth, kHeight}, 0, false, frame.target);
    return frame;
}

// The headless GL context lives for the whole run, including the Cairo runs. Only Draw is timed:
// creating and releasing each frame's renderer happen with timing paused, so every timed frame
// starts with empty caches.
void RunFirstFrame(benchmark::State& state, int32_t type) {
    ::TestSupport::ScopedHeadlessGL headlessGL;
    Scene scene;
    for (auto _ : state) {
        state.PauseTiming();
        Frame frame = MakeFrame(type);
        state.ResumeTiming();
        frame.Draw(scene, type == kRendererOpenGL);
        state.PauseTiming();
        // Assigning an empty Frame releases the renderer and target while timing is still paused.
        frame = Frame();
        state.ResumeTiming();
    }
}

void RunSteadyFrame(benchmark::State& state, int32_t type) {
    ::TestSupport::ScopedHeadlessGL headlessGL;
    Scene scene;
    Frame frame = MakeFrame(type);
    // This one untimed frame fills the caches before measuring begins.
    frame.Draw(scene, type == kRendererOpenGL);
    for (auto _ : state) {
        frame.Draw(scene, type == kRendererOpenGL);
    }
}

void SceneFirstFrame_OpenGL(benchmark::State& state) {
    RunFirstFrame(state, kRendererOpenGL);
}
void SceneFirstFrame_Cairo(benchmark::State& state) {
    // The Cairo renderer is selected with kRendererGDI.
    RunFirstFrame(state, kRendererGDI);
}
void SceneSteadyFrame_OpenGL(benchmark::State& state) {
    RunSteadyFrame(state, kRendererOpenGL);
}
void SceneSteadyFrame_Cairo(benchmark::State& state) {
    RunSteadyFrame(state, kRendererGDI);
}

BENCHMARK(SceneFirstFrame_OpenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneFirstFrame_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneSteadyFrame_OpenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneSteadyFrame_Cairo)->Unit(benchmark::kMillisecond);

}  // namespace
