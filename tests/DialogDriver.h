// Answers the real modal file dialog as a user would: waits for it to show, types a name into its
// file name field and presses Enter, or presses Escape.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

// Runs Answer on the next file dialog that shows modally. It polls, since the dialog only shows
// once the code under test has entered the dialog's own event loop.
inline void WhenFileDialogShows(std::function<void(QFileDialog&)> Answer) {
  auto* poll = new QTimer();
  poll->setInterval(5);
  // A dialog that never shows ends the polling after ten seconds, so a broken test fails on its
  // own assertions instead of leaving a timer behind for the tests after it.
  auto waited = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, Answer, waited] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) {
      if (++*waited * poll->interval() >= 10000) {
        poll->stop();
        poll->deleteLater();
      }
      return;
    }
    poll->stop();
    poll->deleteLater();
    Answer(*dialog);
  });
  poll->start();
}

// What the dialog proposed when it showed, and how the user answered it.
struct DialogVisit {
  std::string ProposedDirectory;
  std::string ProposedName;
  std::string Filter;
  bool Shown = false;
};

// Types Name (a bare name or a whole path) and presses Enter; records what the dialog proposed.
inline void AnswerFileDialog(const std::string& Name, DialogVisit* Visit = nullptr) {
  WhenFileDialogShows([Name, Visit](QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (Visit) {
      Visit->Shown = true;
      Visit->ProposedDirectory = dialog.directory().absolutePath().toStdString();
      Visit->ProposedName = edit ? edit->text().toStdString() : "";
      Visit->Filter = dialog.selectedNameFilter().toStdString();
    }
    if (!edit) {
      dialog.reject();
      return;
    }
    // Enter presses the dialog's default button, which it has only once it is the active window.
    dialog.activateWindow();
    (void)QTest::qWaitForWindowActive(&dialog, 1000);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(Name));
    QTest::keyClick(edit, Qt::Key_Return);
  });
}

// Presses Escape in the next file dialog.
inline void CancelFileDialog(DialogVisit* Visit = nullptr) {
  WhenFileDialogShows([Visit](QFileDialog& dialog) {
    if (Visit) Visit->Shown = true;
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
}
