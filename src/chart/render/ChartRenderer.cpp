#include "chart/render/ChartRenderer.h"

#include "chart/render/FrameTexts.h"
#include "chart/render/RenderPass.h"
#include "data/ChartData.h"

namespace chart {

RenderPass::RenderPass(DrawTarget& t, const ChartInputs& inputs)
    : target(t), data(*inputs.Data), in(inputs), view(in.View), options(in.Options), palette(in.Palette),
      texts(in.Texts), setup(in.Setup), limits(LimitsForUnit(in.Options.Unit, false, in.Options.Limits)),
      scale(in.Setup.Plot, in.View.ViewUnits, limits), unitText(UnitText(in.Options.Unit)),
      hasHumidity(FileHasHumidity(data))
{
}

void RenderPass::PrintCentred(double y, const std::string& text, Rgb colour)
{
    target.Print(target.ScaleWidth() / 2 - target.TextWidth(text) / 2, y, text, colour);
}

// A drawing from start to finish: the chart's controls are off meanwhile,
// and whatever happens, they come back on and the busy flag goes down.
class ChartRenderer::Session {
public:
    explicit Session(ChartRenderer& renderer) : renderer_(renderer)
    {
        renderer_.drawing_ = true;
        renderer_.abortDraw_ = false;
        if (renderer_.hooks.Busy)
            renderer_.hooks.Busy(true);
    }
    ~Session()
    {
        if (renderer_.hooks.Busy)
            renderer_.hooks.Busy(false);
        renderer_.drawing_ = false;
        renderer_.abortDraw_ = false;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    ChartRenderer& renderer_;
};

void ChartRenderer::RequestAbort()
{
    if (drawing_)
        abortDraw_ = true;
}

namespace {

bool CanDraw(const ChartInputs& in)
{
    return in.Data != nullptr && in.View.ViewUnits > 0;
}

} // namespace

DrawResult ChartRenderer::FrameOf(DrawTarget& target, const ChartInputs& in)
{
    RenderPass pass(target, in);
    if (!pass.scale.Usable())
        return DrawResult::Skipped;
    DrawFrameAndAxes(pass);
    return DrawResult::Drawn;
}

DrawResult ChartRenderer::CurvesOf(DrawTarget& target, const ChartInputs& in, ReadOutTables* readOut)
{
    summary_ = {};
    RenderPass pass(target, in);
    if (!pass.scale.Usable())
        return DrawResult::Skipped;
    auto progress = [this](int tenth) {
        if (hooks.Progress)
            hooks.Progress(tenth);
        return !abortDraw_.load();
    };
    return DrawCurves(pass, readOut, summary_, progress, hooks.Beep);
}

DrawResult ChartRenderer::DrawDiag(DrawTarget& target, const ChartInputs& in)
{
    if (ChartInactive || !CanDraw(in))
        return DrawResult::Skipped;
    Session session(*this);
    return FrameOf(target, in);
}

DrawResult ChartRenderer::ReDraw(DrawTarget& target, const ChartInputs& in, ReadOutTables* readOut)
{
    if (ChartInactive || !CanDraw(in))
        return DrawResult::Skipped;
    Session session(*this);
    return CurvesOf(target, in, readOut);
}

DrawResult ChartRenderer::Draw(DrawTarget& target, const ChartInputs& in, ReadOutTables* readOut)
{
    if (ChartInactive || !CanDraw(in))
        return DrawResult::Skipped;
    Session session(*this);
    const DrawResult frame = FrameOf(target, in);
    if (frame != DrawResult::Drawn)
        return frame;
    if (abortDraw_)
        return DrawResult::Aborted;
    if (hooks.FrameDone)
        hooks.FrameDone();
    return CurvesOf(target, in, readOut);
}

} // namespace chart
