// One tick of the read-out (workTimer on the real main window, built from its embedded form)
// beside the obvious Qt peer: formatting the same text and setting it on a QLabel of the same
// size. Both run on Qt's offscreen platform; each iteration also lets Qt paint what changed.
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTime>

#include <benchmark/benchmark.h>

#include "app/EmbeddedForm.h"
#include "app/ZelmorKod.h"
#include "bench/OffscreenApplication.h"
#include "platform/controls/Application.h"

namespace {

void BM_WorkTimerTick(benchmark::State& state) {
  SetUpApplication();
  TZelmorOkno* window = nullptr;
  Application().CreateForm(window);
  window->Show();
  window->StartStopClick(window->StartStop);
  for (auto _ : state) {
    window->workTimer(window->work);
    if (state.range(0)) QApplication::processEvents();
  }
  delete window;
}
BENCHMARK(BM_WorkTimerTick)->Arg(0)->Arg(1)->ArgName("paint");

void BM_QLabelPeerTick(benchmark::State& state) {
  SetUpApplication();
  QWidget window;
  window.resize(444, 383);
  QLabel label(&window);
  label.setGeometry(72, 306, 74, 15);
  label.setAlignment(Qt::AlignCenter);
  window.show();
  QElapsedTimer clock;
  clock.start();
  for (auto _ : state) {
    const QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(clock.elapsed() % 86400000));
    label.setText(t.toString(QStringLiteral("hh:mm:ss.zzz")));
    if (state.range(0)) QApplication::processEvents();
  }
}
BENCHMARK(BM_QLabelPeerTick)->Arg(0)->Arg(1)->ArgName("paint");

}  // namespace
