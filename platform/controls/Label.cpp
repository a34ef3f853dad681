#include "platform/controls/Label.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QWidget>

#include "platform/controls/Forms.h"
#include "platform/controls/LabelGlyphs.h"
#include "platform/controls/LabelPixels.h"
#include "platform/controls/Repaint.h"

// Paints the label. The font, colours and alignment are resolved once when they change, not
// on every paint.
class TLabel::View final : public QWidget {
 public:
  explicit View(TLabel& Label) : FLabel(Label) {}

  void Refresh() {
    TLabel& l = FLabel;
    const TForm* form = l.ParentForm();
    const TFont& font = l.FParentFont && form ? *const_cast<TForm*>(form)->Font() : l.FFont;
    FFont = font.ToQFont();
    FTextColor = ColorToQColor(font.Color);
    FBackground = ColorToQColor(l.FParentColor && form ? form->Color() : l.FColor);
    FFlags = (l.FAlignment == taCenter         ? Qt::AlignHCenter
              : l.FAlignment == taRightJustify ? Qt::AlignRight
                                               : Qt::AlignLeft) |
             (l.FLayout == tlCenter   ? Qt::AlignVCenter
              : l.FLayout == tlBottom ? Qt::AlignBottom
                                      : Qt::AlignTop);
    setFont(FFont);
    FGlyphs.SetFont(FFont);
    setAttribute(Qt::WA_OpaquePaintEvent, !l.FTransparent);
    update();
  }

  QSize TextSize() const {
    return QFontMetrics(FFont).size(Qt::TextSingleLine, QString::fromStdString(FLabel.FCaption));
  }

  // Paints the label into Painter, whose origin is the label's top-left.
  void Paint(QPainter& Painter) {
    if (!FLabel.FTransparent) Painter.fillRect(rect(), FBackground);
    Painter.setFont(FFont);
    Painter.setPen(FTextColor);
    Painter.setLayoutDirection(layoutDirection());
    const QString text = QString::fromStdString(FLabel.FCaption);
    if (!FGlyphs.Draw(Painter, rect(), FFlags, text))
      Painter.drawText(rect(), FFlags | Qt::TextSingleLine, text);
  }

  // Writes the label's pixels into Image, its top-left at Origin, as Paint paints them; false
  // where that cannot be promised. The read-out's way while timing: see LabelPixels.h.
  bool PaintPixels(QImage& Image, const QPoint& Origin) {
    if (FLabel.FTransparent) return false;
    const QString text = QString::fromStdString(FLabel.FCaption);
    // A line wider or taller than the box is cut at its edges, as the painter's clip cuts it.
    if (!FGlyphs.Lay(QTransform::fromTranslate(Origin.x(), Origin.y()), layoutDirection(), rect(),
                     FFlags, text))
      return false;
    return FPixels.Write(Image, Origin, size(), FBackground, FTextColor, FGlyphs.Font(),
                         FGlyphs.Origin(), FGlyphs.Indexes(), FGlyphs.Positions());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    Paint(painter);
  }

 private:
  TLabel& FLabel;
  QFont FFont;
  TLabelGlyphs FGlyphs;
  TLabelPixels FPixels;
  QColor FTextColor;
  QColor FBackground;
  int FFlags = 0;
};

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner), FView(new View(*this)) {
  SetWidget(FView);
}

void TLabel::Paint(QPainter& Painter, const QRect&) const {
  FView->Paint(Painter);
}

bool TLabel::PaintPixels(QImage& Image, const QPoint& Origin) {
  return FView->PaintPixels(Image, Origin);
}

void TLabel::AdjustSize() {
  if (!FAutoSize || IsLoading()) return;
  const QSize size = FView->TextSize();
  SetBounds(Left(), Top(), size.width(), size.height());
}

void TLabel::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  if (FAutoSize) AdjustSize();
  // Painted at once rather than at the event loop's next turn: a read-out changes its caption a
  // hundred times a second, and a deferred paint costs a wake-up of the loop each time.
  if (!RepaintAlone(*this)) FView->repaint();
}

void TLabel::RefreshView() {
  FView->Refresh();
}
