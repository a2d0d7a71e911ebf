#include "UITestSupport/RecordingRenderer.h"

#include <cstdio>
#include <stdexcept>

namespace QV {

namespace {

// %g drops trailing zeros, so 1.5 records as "1.5" and 2.0 as "2"; 32 bytes hold any double in
// this format.
std::string RecordedNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string RecordedText(const RectT<int32_t>& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

// Padded to eight digits: a colour whose ARGB value is 0xFF0000 records as "00FF0000".
std::string RecordedText(const Color& color) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", color.ToARGB());
    return text;
}

}  // namespace

// Returns null when InitRenderContextInfo refuses the viewport, since target is then left empty.
RCPtr<LRenderContextInfo> RecordingRenderer::MakeTarget(const RectT<int32_t>& viewport, bool offscreen) {
    RCPtr<LRenderContextInfo> target;
    InitRenderContextInfo(viewport, 0, offscreen, target);
    return target;
}

int32_t RecordingRenderer::GetFontMetrics(const ConstRCPtr<LFont>&, int32_t& height, int32_t& ascent,
                                          int32_t& descent) {
    Record("GetFontMetrics");
    // Ascent is given as -12, above the baseline, and the height of 16 equals 12 plus the descent
    // of 4.
    height = 16;
    ascent = -12;
    descent = 4;
    return S_OK;
}

RectT<float> RecordingRenderer::MeasureText(const WString& text, const ConstRCPtr<LFont>&) {
    Record("MeasureText " + std::string(text.ToUTF8().GetString()));
    // Width is 8 per code unit and the top sits at the ascent: "abc" measures {0, -12, 24, 16}.
    return {0.0f, -12.0f, 8.0f * static_cast<float>(text.GetLength()), 16.0f};
}

int32_t RecordingRenderer::InitRenderContextInfo(const RectT<int32_t>& viewport, WindowHandle window,
                                                 bool offscreen, RCPtr<LRenderContextInfo>& target) {
    // A viewport that LRenderContextInfo disallows gives E_FAIL and leaves target untouched.
    if (!LRenderContextInfo::IsViewportAllowed(viewport)) {
        return E_FAIL;
    }
    target = RCPtr<LRenderContextInfo>(new RecordingRenderContextInfo(viewport, window, offscreen));
    return S_OK;
}

int32_t RecordingRenderer::RenderStart(const RCPtr<LRenderContextInfo>& target) {
    // The base call first, so the renderer's own frame state is set before the line is recorded.
    LRenderer::RenderStart(target);
    Record("RenderStart");
    return S_OK;
}

int32_t RecordingRenderer::RenderFinish(const RCPtr<LRenderContextInfo>& target) {
    // Recorded before the throw so the log shows the attempt; when throwing, the base RenderFinish
    // is not reached.
    Record("RenderFinish");
    if (failRenderFinish) {
        throw std::runtime_error("RenderFinish failed");
    }
    return LRenderer::RenderFinish(target);
}

int32_t RecordingRenderer::DrawText(const WString& text, const ConstRCPtr<LFont>&,
                                    const PointT<int32_t>& position, const Color& color) {
    Record("DrawText " + std::string(text.ToUTF8().GetString()) + " " + std::to_string(position.x) + "," +
           std::to_string(position.y) + " " + RecordedText(color));
    return S_OK;
}

int32_t RecordingRenderer::FrameRect(const RectT<int32_t>& rect, const Color& color, float penWidth) {
    Record("FrameRect " + RecordedText(rect) + " " + RecordedText(color) + " " + RecordedNumber(penWidth));
    return S_OK;
}

int32_t RecordingRenderer::FillRect(const RectT<int32_t>& rect, const Color& color, bool blend) {
    Record("FillRect " + RecordedText(rect) + " " + RecordedText(color) + (blend ? " blend" : " copy"));
    return S_OK;
}

int32_t RecordingRenderer::DrawColorRectList(ColorRectListT<float>&, const PointT<double>& offset) {
    Record("DrawColorRectList " + RecordedNumber(offset.x) + "," + RecordedNumber(offset.y));
    return S_OK;
}

int32_t RecordingRenderer::DrawLine(const PointT<int32_t>& from, const PointT<int32_t>& to,
                                    const Color& color, float width) {
    Record("DrawLine " + std::to_string(from.x) + "," + std::to_string(from.y) + " " + std::to_string(to.x) +
           "," + std::to_string(to.y) + " " + RecordedText(color) + " " + RecordedNumber(width));
    return S_OK;
}

int32_t RecordingRenderer::DrawLineSegments(PolylineT<float>&, const Color& color, const PointT<float>&,
                                            const PointT<float>&, bool) {
    Record("DrawLineSegments " + RecordedText(color));
    return S_OK;
}

int32_t RecordingRenderer::DrawPolyline(PolylineT<float>&, const Color& color, const PointT<float>&,
                                        const PointT<float>&, bool) {
    Record("DrawPolyline " + RecordedText(color));
    return S_OK;
}

int32_t RecordingRenderer::DrawPolygon(PolylineT<float>&, const Color& color, const PointT<float>&,
                                       const PointT<float>&, bool) {
    Record("DrawPolygon " + RecordedText(color));
    return S_OK;
}

int32_t RecordingRenderer::FillPolygon(PolylineT<float>&, const Color& color, const PointT<float>&,
                                       const PointT<float>&, bool) {
    Record("FillPolygon " + RecordedText(color));
    return S_OK;
}

int32_t RecordingRenderer::DrawBitmap(const ConstRCPtr<LBitmap>&, const RectT<int32_t>& destination,
                                      ResizeType resize) {
    Record("DrawBitmap " + RecordedText(destination) + " " + std::to_string(static_cast<int32_t>(resize)));
    return S_OK;
}

int32_t RecordingRenderer::DrawRenderContext(const RCPtr<LRenderContextInfo>& source,
                                             const PointT<int32_t>& destination,
                                             const RectT<int32_t>& sourceRect) {
    Record("DrawRenderContext " + std::to_string(destination.x) + "," + std::to_string(destination.y) + " " +
           RecordedText(sourceRect));
    // Succeeds only for an offscreen source while the renderer has a current context; otherwise
    // E_INVALIDARG, with the call recorded either way.
    return source && source->IsOffscreen() && GetCurrentContext() != nullptr ? S_OK : E_INVALIDARG;
}

int32_t RecordingRenderer::CopyRenderContext(const RCPtr<LRenderContextInfo>& target,
                                             const PointT<int32_t>& offset) {
    Record("CopyRenderContext " + std::to_string(offset.x) + "," + std::to_string(offset.y));
    // Only an offscreen target is accepted; otherwise E_INVALIDARG, after the call is recorded.
    return target && target->IsOffscreen() ? S_OK : E_INVALIDARG;
}

int32_t RecordingRenderer::SetClipRect(const RectT<double>& clip) {
    // The base clip is updated as well, so later drawing works with the clip a real renderer would
    // have.
    LRenderer::SetClipRect(clip);
    Record("SetClipRect " + RecordedNumber(clip.x) + "," + RecordedNumber(clip.y) + "," +
           RecordedNumber(clip.width) + "," + RecordedNumber(clip.height));
    return S_OK;
}

int32_t RecordingRenderer::Translate(const PointT<double>& delta) {
    // The base translation is applied too, keeping the renderer's offset in step with the recorded
    // moves.
    LRenderer::Translate(delta);
    Record("Translate " + RecordedNumber(delta.x) + "," + RecordedNumber(delta.y));
    return S_OK;
}

}  // namespace QV
