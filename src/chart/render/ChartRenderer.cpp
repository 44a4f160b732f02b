/*
 * Builds one RenderPass per call from the inputs and runs the frame drawing, the curve drawing or
 * both on it. Draw checks the inputs once and draws the curves only when the frame was drawn. The
 * curve pass resets the kept summary first, so LastSummary reflects only the latest curve drawing.
 */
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
    // Centred on the whole target's width, not on the plot.
    target.Print(target.ScaleWidth() / 2 - target.TextWidth(text) / 2, y, text, colour);
}

namespace {

bool CanDraw(const ChartInputs& in)
{
    // The RenderPass constructor dereferences Data, so each public draw call checks this before
    // building one.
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
    return DrawCurves(pass, readOut, summary_, hooks.Beep);
}

DrawResult ChartRenderer::DrawDiag(DrawTarget& target, const ChartInputs& in)
{
    if (!CanDraw(in))
        return DrawResult::Skipped;
    return FrameOf(target, in);
}

DrawResult ChartRenderer::ReDraw(DrawTarget& target, const ChartInputs& in, ReadOutTables* readOut)
{
    if (!CanDraw(in))
        return DrawResult::Skipped;
    return CurvesOf(target, in, readOut);
}

DrawResult ChartRenderer::Draw(DrawTarget& target, const ChartInputs& in, ReadOutTables* readOut)
{
    if (!CanDraw(in))
        return DrawResult::Skipped;
    const DrawResult frame = FrameOf(target, in);
    if (frame != DrawResult::Drawn)
        return frame;
    return CurvesOf(target, in, readOut);
}

} // namespace chart
