#include "platform/controls/Label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "platform/controls/Forms.h"
#include "platform/controls/LabelGlyphs.h"

namespace {

const TEnumInfo& AlignmentNames() {
  static const TEnumInfo names{{"taLeftJustify", "taRightJustify", "taCenter"}};
  return names;
}

const TEnumInfo& LayoutNames() {
  static const TEnumInfo names{{"tlTop", "tlCenter", "tlBottom"}};
  return names;
}

}  // namespace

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

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!FLabel.FTransparent) painter.fillRect(rect(), FBackground);
    painter.setFont(FFont);
    painter.setPen(FTextColor);
    const QString text = QString::fromStdString(FLabel.FCaption);
    if (!FGlyphs.Draw(painter, rect(), FFlags, text))
      painter.drawText(rect(), FFlags | Qt::TextSingleLine, text);
  }

 private:
  TLabel& FLabel;
  QFont FFont;
  TLabelGlyphs FGlyphs;
  QColor FTextColor;
  QColor FBackground;
  int FFlags = 0;
};

const TClassInfo& TLabel::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TLabel, TControl>("TLabel", [](auto& c) {
    c.template Enum<TAlignment>("Alignment", AlignmentNames(), &TLabel::Alignment,
                                &TLabel::SetAlignment, taLeftJustify);
    c.Boolean("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true);
    c.String("Caption", &TLabel::Caption, &TLabel::SetCaption, std::string());
    c.Integer("Color", &TLabel::Color, &TLabel::SetColor, clBtnFace, &ColorIdents());
    c.StoredWhen([](TLabel& l) { return !l.ParentColor(); });
    c.Object("Font", &TLabel::Font);
    c.StoredWhen([](TLabel& l) { return !l.ParentFont(); });
    c.Boolean("ParentColor", &TLabel::ParentColor, &TLabel::SetParentColor, true);
    c.Boolean("ParentFont", &TLabel::ParentFont, &TLabel::SetParentFont, true);
    c.template Enum<TTextLayout>("Layout", LayoutNames(), &TLabel::Layout, &TLabel::SetLayout,
                                 tlTop);
    c.Boolean("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false);
    c.Event("OnClick", &TLabel::OnClick);
    c.Event("OnMouseEnter", &TLabel::OnMouseEnter);
    c.Event("OnMouseLeave", &TLabel::OnMouseLeave);
  });
  return info;
}

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner), FView(new View(*this)) {
  SetWidget(FView);
}

void TLabel::Loaded() {
  TControl::Loaded();
  FView->Refresh();
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!FAutoSize || IsLoading()) return;
  const QSize size = FView->TextSize();
  SetBounds(Left(), Top(), size.width(), size.height());
}

void TLabel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  if (!IsLoading()) FView->Refresh();
}

void TLabel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  AdjustSize();
}

void TLabel::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  if (FAutoSize) AdjustSize();
  FView->update();
}

void TLabel::SetColor(TColor Value) {
  FColor = Value;
  FParentColor = false;
  if (!IsLoading()) FView->Refresh();
}

void TLabel::FontChanged() {
  FParentFont = false;
  FView->Refresh();
  AdjustSize();
}

void TLabel::SetParentColor(bool Value) {
  FParentColor = Value;
  if (!IsLoading()) FView->Refresh();
}

void TLabel::SetParentFont(bool Value) {
  FParentFont = Value;
  if (!IsLoading()) FView->Refresh();
}

void TLabel::SetLayout(TTextLayout Value) {
  FLayout = Value;
  if (!IsLoading()) FView->Refresh();
}

void TLabel::SetTransparent(bool Value) {
  FTransparent = Value;
  if (!IsLoading()) FView->Refresh();
}
