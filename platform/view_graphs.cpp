// The view of a graph control: its plots, axes and cursors.
#include "platform/view_graphs.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <utility>
#include <qcustomplot.h>

namespace view {
namespace {

// X axis labels that show x times a gain with a fixed number of decimals.
class GainTicker : public QCPAxisTicker {
public:
    GainTicker(double gain, int precision) : gain_(gain), precision_(precision) {}

protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        const double shown = tick * gain_;
        return precision_ >= 0 ? QString::number(shown, 'f', precision_) : QString::number(shown);
    }

private:
    double gain_;
    int precision_;
};

// One plot of the model drawn in a graph: as a QCPGraph while its x values
// never fall (drawn fast, thinned to the pixels), else as a QCPCurve that
// keeps the points in the order the program gave them. It follows a
// growing series point by point without copying it.
class PlotDrawing {
public:
    PlotDrawing(QCustomPlot* plot, const ui::PlotSeries& series) : plot_(plot) { rebuild(series); }

    void remove() { plot_->removePlottable(drawn_); }

    void follow(const ui::PlotSeries& series) {
        const std::size_t newPoints = series.appended - appended_;
        if (newPoints == 0) {
            return;
        }
        if (newPoints > series.points.size() || !addTail(series, newPoints)) {
            remove();
            rebuild(series);
            return;
        }
        appended_ = series.appended;
    }

private:
    static bool rising(const std::vector<ui::Point>& points) {
        return std::is_sorted(points.begin(), points.end(),
                              [](const ui::Point& a, const ui::Point& b) { return a.x < b.x; });
    }

    // The data is made at its full size in one go and handed over shared.
    void rebuild(const ui::PlotSeries& series) {
        if (rising(series.points)) {
            graph_ = new QCPGraph(plot_->xAxis, plot_->yAxis);
            QVector<QCPGraphData> data;
            data.reserve(static_cast<qsizetype>(series.points.size()));
            for (const ui::Point& p : series.points) {
                data.append(QCPGraphData(p.x, p.y));
            }
            graph_->data()->set(data, true);
            curve_ = nullptr;
            drawn_ = graph_;
        } else {
            // A curve's points are ordered by their number in the series.
            curve_ = new QCPCurve(plot_->xAxis, plot_->yAxis);
            QVector<QCPCurveData> data;
            data.reserve(static_cast<qsizetype>(series.points.size()));
            double t = 0;
            for (const ui::Point& p : series.points) {
                data.append(QCPCurveData(t++, p.x, p.y));
            }
            curve_->data()->set(data, true);
            graph_ = nullptr;
            drawn_ = curve_;
        }
        drawn_->setPen(series.colour == ui::kTransparent ? QPen(Qt::NoPen) : QPen(colour(series.colour)));
        appended_ = series.appended;
    }

    // False when a QCPGraph would have to take a point behind its last one.
    bool addTail(const ui::PlotSeries& series, std::size_t newPoints) {
        const auto first = series.points.end() - static_cast<std::ptrdiff_t>(newPoints);
        if (curve_ != nullptr) {
            double t = static_cast<double>(series.points.size() - newPoints);
            for (auto it = first; it != series.points.end(); ++it) {
                curve_->data()->add(QCPCurveData(t++, it->x, it->y));
            }
            return true;
        }
        double last = graph_->data()->isEmpty() ? -std::numeric_limits<double>::infinity()
                                                : (graph_->data()->constEnd() - 1)->key;
        for (auto it = first; it != series.points.end(); ++it) {
            if (it->x < last) {
                return false;
            }
            last = it->x;
            graph_->data()->add(QCPGraphData(it->x, it->y));
        }
        return true;
    }

    QCustomPlot* plot_;
    QCPAbstractPlottable* drawn_ = nullptr;
    QCPGraph* graph_ = nullptr;
    QCPCurve* curve_ = nullptr;
    std::size_t appended_ = 0;
};

// A person moves a cursor by dragging it with the mouse, or point by point
// with the arrow keys while the graph has the focus; letting go of it, and
// each key step, commits the graph.
class GraphView : public KindView<QCustomPlot> {
public:
    GraphView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        w_->setFocusPolicy(Qt::StrongFocus);
        w_->installEventFilter(this);
        connect(w_, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
            if (event->button() == Qt::LeftButton && live()) {
                dragging_ = cursorNearest(event->position().x());
                dragTo(event->position().x());
            }
        });
        connect(w_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) { dragTo(event->position().x()); });
        connect(w_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent*) {
            const int released = std::exchange(dragging_, 0);
            if (released != 0 && live()) {
                commitByPerson(panel_, control_);
            }
        });
        // Nothing is drawn on the overlay: one paint buffer serves.
        w_->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
        replot_.setSingleShot(true);
        connect(&replot_, &QTimer::timeout, this, [this] { replotNow(); });
        sinceReplot_.start();
    }

    void settle() override {
        if (replot_.isActive()) {
            replot_.stop();
            replotNow();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != w_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key != Qt::Key_Left && key != Qt::Key_Right) || !live() || activeCursor_ == 0) {
            return false;
        }
        setByPerson(panel_, control_, [cursor = activeCursor_, step = key == Qt::Key_Right ? 1 : -1](int panel, int control) {
            ui::stepCursor(panel, control, cursor, step);
        });
        commitByPerson(panel_, control_);
        return true;
    }

    void mirror() override {
        drawPlots();
        drawCursors();
        const ui::Axes axes = ui::axes(panel_, control_);
        w_->xAxis->setLabel(unicode(axes.xLabel));
        w_->yAxis->setLabel(unicode(axes.yLabel));
        if (axes.xGain != shownGain_ || axes.xPrecision != shownPrecision_) {
            const bool plainX = axes.xGain == 1 && axes.xPrecision < 0;
            w_->xAxis->setTicker(plainX ? QSharedPointer<QCPAxisTicker>(new QCPAxisTicker)
                                        : QSharedPointer<QCPAxisTicker>(new GainTicker(axes.xGain, axes.xPrecision)));
            shownGain_ = axes.xGain;
            shownPrecision_ = axes.xPrecision;
        }
        setPrecision(w_->yAxis, axes.yPrecision);
        // Fixed ranges take effect at once, so a press on the graph finds
        // its points where they are drawn.
        scaleAxis(w_->xAxis, false, axes.xAuto, axes.xMin, axes.xMax);
        scaleAxis(w_->yAxis, false, axes.yAuto, axes.yMin, axes.yMax);
        w_->setBackground(colour(ui::background(panel_, control_)));
        const QColor ink = colour(ui::textColour(panel_, control_));
        for (QCPAxis* axis : {w_->xAxis, w_->yAxis}) {
            axis->setLabelColor(ink);
            axis->setTickLabelColor(ink);
        }
        scheduleReplot();
    }

private:
    // A graph fed reading by reading is drawn again at most this often.
    static constexpr qint64 kReplotIntervalMs = 40;

    // Plots added since the last time are drawn, deleted ones dropped, and
    // the others follow what was appended to them or dropped from them.
    void drawPlots() {
        std::map<int, PlotDrawing> kept;
        ui::visitPlots(panel_, control_, [&](const ui::PlotSeries& series) {
            auto drawn = drawings_.find(series.handle);
            if (drawn == drawings_.end()) {
                kept.emplace(series.handle, PlotDrawing(w_, series));
                return;
            }
            drawn->second.follow(series);
            kept.emplace(series.handle, drawn->second);
            drawings_.erase(drawn);
        });
        for (auto& [handle, drawing] : drawings_) {
            drawing.remove();
        }
        drawings_ = std::move(kept);
    }

    // Fixed decimals, or as the toolkit chooses.
    static void setPrecision(QCPAxis* axis, int digits) {
        axis->setNumberFormat(digits >= 0 ? QStringLiteral("f") : QStringLiteral("gb"));
        axis->setNumberPrecision(digits >= 0 ? digits : kToolkitPrecision);
    }

    // The cursor a press at pixel column `pixelX` takes hold of: the
    // nearest one (0: the graph has none).
    int cursorNearest(double pixelX) {
        int nearest = 0;
        double distance = 0;
        for (const ui::CursorInfo& cursor : ui::cursors(panel_, control_)) {
            const double away = std::abs(w_->xAxis->coordToPixel(cursor.at.x) - pixelX);
            if (nearest == 0 || away < distance) {
                nearest = cursor.cursor;
                distance = away;
            }
        }
        if (nearest != 0) {
            activeCursor_ = nearest;
        }
        return nearest;
    }

    void dragTo(double pixelX) {
        if (dragging_ != 0 && live()) {
            setByPerson(panel_, control_, [cursor = dragging_, x = w_->xAxis->pixelToCoord(pixelX)](int panel, int control) {
                ui::dragCursor(panel, control, cursor, x);
            });
        }
    }

    // A cursor is a cross of two dashed lines through its point.
    void drawCursors() {
        std::vector<ui::CursorInfo> cursors = ui::cursors(panel_, control_);
        if (sameCursors(cursors)) {
            return;
        }
        w_->clearItems();
        if (activeCursor_ == 0 && !cursors.empty()) {
            activeCursor_ = cursors.front().cursor;
        }
        for (const ui::CursorInfo& cursor : cursors) {
            const QPointF at(cursor.at.x, cursor.at.y);
            for (const QPointF& direction : {QPointF(0, 1), QPointF(1, 0)}) {
                auto* line = new QCPItemStraightLine(w_);
                line->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
                line->point1->setCoords(at);
                line->point2->setCoords(at + direction);
            }
        }
        cursors_ = std::move(cursors);
    }

    bool sameCursors(const std::vector<ui::CursorInfo>& cursors) const {
        return std::equal(cursors.begin(), cursors.end(), cursors_.begin(), cursors_.end(),
                          [](const ui::CursorInfo& a, const ui::CursorInfo& b) {
                              return a.cursor == b.cursor && a.at == b.at;
                          });
    }

    // A graph is drawn again at most every kReplotIntervalMs.
    void scheduleReplot() {
        if (!replot_.isActive()) {
            replot_.start(static_cast<int>(std::max<qint64>(0, kReplotIntervalMs - sinceReplot_.elapsed())));
        }
    }

    void replotNow() {
        if (!live()) {
            return;
        }
        const ui::Axes axes = ui::axes(panel_, control_);
        scaleAxis(w_->xAxis, true, axes.xAuto, axes.xMin, axes.xMax);
        scaleAxis(w_->yAxis, true, axes.yAuto, axes.yMin, axes.yMax);
        // Drawn now, painted with the rest of the window in one go.
        w_->replot(QCustomPlot::rpQueuedRefresh);
        sinceReplot_.restart();
    }

    // An automatic axis fits every point, so it is scaled only when drawn.
    static void scaleAxis(QCPAxis* axis, bool drawing, bool automatic, double min, double max) {
        if (automatic && drawing) {
            axis->rescale();
        } else if (!automatic) {
            axis->setRange(min, max);
        }
    }

    static constexpr int kToolkitPrecision = 6;

    int dragging_ = 0;      // the cursor held by the mouse
    int activeCursor_ = 0;  // the cursor the arrow keys move
    std::map<int, PlotDrawing> drawings_;  // by plot handle
    std::vector<ui::CursorInfo> cursors_;
    double shownGain_ = 1;
    int shownPrecision_ = -1;
    QTimer replot_;
    QElapsedTimer sinceReplot_;
};

}  // namespace

ControlView* makeGraphView(int panel, int control, QWidget* content) {
    return new GraphView(panel, control, content);
}

}  // namespace view
