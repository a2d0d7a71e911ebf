/*
 * Scoped render-state pushes: each constructor pushes one state on the renderer (a saved state, a
 * clip, or an origin taken from a record) and the destructor pops it with PopState, so every push
 * is paired with one pop. CurrentRenderState reads the open context's state.
 */
#include "RIZozivirod/Renderer/AutoClip.h"

#include "RIZozivirod/Renderer/RenderContextInfo.h"

namespace QV {

CAutoClip::CAutoClip(const RCPtr<LRenderer>& renderer) : mRenderer(renderer.Get()) {
    mRenderer->PushState();
}

CAutoClip::CAutoClip(const RCPtr<LRenderer>& renderer, const RectT<double>& bounds, const RectT<double>& clip,
                     const ConstRCPtr<LStencil>& stencil, bool intersect)
    : mRenderer(renderer.Get()) {
    mRenderer->PushClip(bounds, clip, stencil, intersect);
}

// The renderer is stored only once the chosen push has returned; an unknown flavor throws before
// anything is pushed.
CAutoClip::CAutoClip(const RCPtr<LRenderer>& renderer, const ClipRecord& record) : mRenderer(nullptr) {
    switch (record.flavor) {
        case 0:
            renderer->PushState();
            break;
        case 1:
            renderer->PushClip(record.bounds, record.clip, record.stencil, record.intersect);
            break;
        case 2:
            renderer->PushOrigin(record.origin);
            break;
        default:
            QV_THROW_IN(std::runtime_error, "QV::CAutoClip::CAutoClip", "Unknown PushClip flavor");
    }
    mRenderer = renderer.Get();
}

CAutoClip::~CAutoClip() {
    mRenderer->PopState();
}

RenderState& CurrentRenderState(LRenderer& renderer) {
    LRenderContextInfo* context = renderer.GetCurrentContext();
    if (context == nullptr) {
        // Without a context every caller shares one static state, reset to a default on each call,
        // so changes made through the returned reference reach no renderer.
        static RenderState* const none = new RenderState();
        *none = RenderState();
        return *none;
    }
    return context->GetState();
}

}  // namespace QV
