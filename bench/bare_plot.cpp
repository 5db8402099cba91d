// The bare reference of the record viewer and the graph monitor: QCustomPlot
// alone, without the program. It plots the values of a record file the
// simplest way (one read, the two fields of each record parsed, one
// setData per graph), or, headless, builds the graphs' data without any
// widget; or it appends readings to two graphs of a running series. Prints
// the seconds taken and the memory it grew by.
//
//   bare-plot open FILE headless|shown
//   bare-plot monitor POINTS READINGS headless|shown
#include <QApplication>
#include <QFile>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <qcustomplot.h>
#include <string>
#include <utility>
#include <vector>

#include "bench/measure.h"

namespace {

constexpr int kHeaderSize = 513;
constexpr int kRecordLength = 57;
constexpr int kTopValueAt = 13;
constexpr int kBottomValueAt = 37;

// Two graphs one above the other, as the viewer and the monitor show them.
struct TwoGraphs {
    QWidget window;
    QCustomPlot* upper = new QCustomPlot;
    QCustomPlot* lower = new QCustomPlot;

    TwoGraphs() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(upper);
        layout->addWidget(lower);
        window.resize(640, 480);
        upper->addGraph();
        lower->addGraph();
    }

    void replot() {
        upper->replot();
        lower->replot();
    }
};

double numberAt(const char* record, int offset) { return std::strtod(record + offset, nullptr); }

// A graph drawn once, as the program's main window has been by the time a
// person opens a file: the toolkit's first-use costs are behind it.
void warmUp() {
    QCustomPlot plot;
    plot.addGraph();
    plot.replot();
    QCoreApplication::processEvents();
}

// The two value series of a record file, keyed by record number.
struct Series {
    QVector<double> keys;
    QVector<double> top;
    QVector<double> bottom;
};

bool readSeries(const char* path, Series& series) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bare-plot: cannot read %s\n", path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    const qsizetype count = (bytes.size() - kHeaderSize) / kRecordLength;
    series.keys.resize(count);
    series.top.resize(count);
    series.bottom.resize(count);
    char record[kRecordLength + 1] = {};
    for (qsizetype i = 0; i < count; ++i) {
        std::memcpy(record, bytes.constData() + kHeaderSize + i * kRecordLength, kRecordLength);
        series.keys[i] = static_cast<double>(i);
        series.top[i] = numberAt(record, kTopValueAt);
        series.bottom[i] = numberAt(record, kBottomValueAt);
    }
    return true;
}

// A graph's points as a graph holds them, without the graph.
void holdPoints(QCPGraphDataContainer& points, const QVector<double>& keys, const QVector<double>& values) {
    QVector<QCPGraphData> data(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        data[i] = QCPGraphData(keys[i], values[i]);
    }
    points.set(data, true);
}

// Without `shown` the plot data are built with no widget at all.
int open(const char* path, bool shown) {
    if (shown) {
        warmUp();
    }
    const bench::Memory memory = bench::Memory::mark();
    const double start = bench::seconds();
    Series series;
    if (!readSeries(path, series)) {
        return 1;
    }
    if (shown) {
        TwoGraphs graphs;
        graphs.upper->graph(0)->setData(series.keys, series.top, true);
        graphs.lower->graph(0)->setData(series.keys, series.bottom, true);
        graphs.upper->rescaleAxes();
        graphs.lower->rescaleAxes();
        graphs.window.show();
        graphs.replot();
        QCoreApplication::processEvents();
        bench::report(bench::seconds() - start, memory.peakGrowth());
        return 0;
    }
    QCPGraphDataContainer upper;
    QCPGraphDataContainer lower;
    holdPoints(upper, series.keys, series.top);
    holdPoints(lower, series.keys, series.bottom);
    bench::report(bench::seconds() - start, memory.peakGrowth());
    return 0;
}

// Appends reading `index` to both graphs; `scale` fits the value axes to
// the series, as a live graph is shown.
void append(TwoGraphs& graphs, long index, bool scale) {
    const double x = static_cast<double>(index);
    for (auto [plot, size] : {std::pair{graphs.upper, 2.0}, std::pair{graphs.lower, 21.0}}) {
        plot->graph(0)->addData(x, bench::reading(index, size));
        plot->xAxis->setRange(0, x + 5);
        if (scale) {
            plot->yAxis->rescale();
        }
    }
}

// The graphs hold `points` points once the timed readings are in.
int monitor(long points, int readings, bool shown) {
    TwoGraphs graphs;
    if (shown) {
        graphs.window.show();
    }
    long index = 0;
    const long before = std::max(1L, points - readings);
    for (; index < before; ++index) {
        append(graphs, index, index + 1 == before);
    }
    graphs.replot();
    QCoreApplication::processEvents();
    std::vector<double> costs;
    for (int i = 0; i < readings; ++i, ++index) {
        bench::pause();
        const double start = bench::seconds();
        append(graphs, index, true);
        graphs.replot();
        QCoreApplication::processEvents();
        costs.push_back(bench::seconds() - start);
    }
    bench::report(bench::median(costs), 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "open" && argc == 4) {
        return open(argv[2], std::string(argv[3]) == "shown");
    }
    if (what == "monitor" && argc == 5) {
        return monitor(std::atol(argv[2]), std::atoi(argv[3]), std::string(argv[4]) == "shown");
    }
    std::fprintf(stderr, "usage: bare-plot open FILE headless|shown | monitor POINTS READINGS headless|shown\n");
    return 2;
}
