// The list view over the common controls' list view in report style: grid lines, whole-row
// single selection, no label editing, header clicks ignored.
//
// The window holds no texts of its own (LVS_OWNERDATA): it asks for each text it paints through
// LVN_GETDISPINFO, and an appended row only tells it the new count, so appending costs the same
// at a hundred thousand rows as at one. The window does keep its selection, by place; the row
// the user selected is kept here, so that it stays selected while rows before it go.
#include "platform/controls/ListView.h"

// <commctrl.h> needs the types of <windows.h> before it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "platform/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/win32/EventLoop.h"
#include "platform/controls/win32/Win32.h"

namespace {

HWND HandleOf(void* Handle) {
  return static_cast<HWND>(Handle);
}

// Copies Text into the window's buffer of Size characters, cut to fit, NUL-terminated.
void CopyText(std::string_view Text, char* Buffer, int Size) {
  if (!Buffer || Size <= 0) return;
  const size_t length = std::min(Text.size(), static_cast<size_t>(Size - 1));
  std::memcpy(Buffer, Text.data(), length);
  Buffer[length] = '\0';
}

// The same for a window that asks in UTF-16: the texts are in the system's 8-bit code page.
void CopyText(std::string_view Text, wchar_t* Buffer, int Size) {
  if (!Buffer || Size <= 0) return;
  const int length = Text.empty()
                         ? 0
                         : MultiByteToWideChar(CP_ACP, 0, Text.data(),
                                               static_cast<int>(Text.size()), Buffer, Size - 1);
  Buffer[length] = L'\0';
}

// The lists whose window waits to learn their count from the event loop.
std::unordered_set<const TListView*>& ListsToCount() {
  static std::unordered_set<const TListView*> lists;
  return lists;
}

}  // namespace

struct TListViewCount {
  static void Tell(uintptr_t List) {
    // A list that has gone meanwhile is no longer waiting.
    if (ListsToCount().erase(reinterpret_cast<const TListView*>(List)))
      reinterpret_cast<TListView*>(List)->TellCount();
  }
};

TListView::TListView(TComponent* AOwner) : TControl(AOwner), FColumns(*this), FItems(*this) {}

TListView::~TListView() {
  // The form's window takes its children with it when it goes first.
  ListsToCount().erase(this);
  if (FHandle && IsWindow(HandleOf(FHandle))) DestroyWindow(HandleOf(FHandle));
  if (FFont) DeleteObject(static_cast<HFONT>(FFont));
}

void TListView::SetParentComponent(TComponent* Parent) {
  TControl::SetParentComponent(Parent);
  HWND parent = static_cast<HWND>(WindowHandleOf(Parent));
  if (!parent) return;
  if (FHandle) {
    SetParent(HandleOf(FHandle), parent);
    return;
  }
  static const bool registered = [] {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    return InitCommonControlsEx(&classes) != FALSE;
  }();
  if (!registered) throw Exception("The common controls' list view could not be registered");
  // The list is never sorted and its header is no button (LVS_NOSORTHEADER): a click on a
  // column's caption does nothing.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT |
                      LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_OWNERDATA;
  HWND list = CreateWindowExA(FBorderStyle == 0 ? 0 : WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", style,
                              Left(), Top(), Width(), Height(), parent, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  if (!list) RaiseLastWin32Error("Making the list's window");
  FHandle = list;
  // The texts are the system's 8-bit ones: the window asks for them as such.
  ListView_SetUnicodeFormat(list, FALSE);
  ListView_SetExtendedListViewStyleEx(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                                      LVS_EX_FULLROWSELECT | (FGridLines ? LVS_EX_GRIDLINES : 0));
  ApplyFont();
  ColumnsChanged();
  FWindowCount = FItems.Count();
  ListView_SetItemCountEx(list, FWindowCount, LVSICF_NOSCROLL);
  ShowSelection();
}

void* TListView::OwnWindow() const {
  return FHandle;
}

void TListView::BoundsChanged() {
  if (FHandle)
    SetWindowPos(HandleOf(FHandle), nullptr, Left(), Top(), Width(), Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TListView::ApplyFont() {
  TForm* form = ParentForm();
  if (!FHandle || !form) return;
  void* font = MakeFontHandle(*form->Font());
  SendMessageA(HandleOf(FHandle), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (FFont) DeleteObject(static_cast<HFONT>(FFont));
  FFont = font;
}

bool TListView::ParentMessage(uint32_t Message, uintptr_t, intptr_t LParam, intptr_t& Result) {
  if (Message != WM_NOTIFY || !FHandle) return false;
  const auto& header = *reinterpret_cast<const NMHDR*>(LParam);
  if (header.hwndFrom != HandleOf(FHandle)) return false;
  Result = 0;
  // The window's row, or nullptr for a place the list no longer has.
  auto rowAt = [this](int Index) {
    return Index >= 0 && Index < FItems.Count() ? FItems.Item(Index) : nullptr;
  };
  auto textOf = [&](int Index, int Column) -> std::string_view {
    const TListItem* row = rowAt(Index);
    if (!row) return {};
    return Column == 0 ? row->Caption() : row->SubItem(Column - 1);
  };
  switch (header.code) {
    case LVN_GETDISPINFOA: {
      LVITEMA& item = reinterpret_cast<NMLVDISPINFOA*>(LParam)->item;
      if (item.mask & LVIF_TEXT)
        CopyText(textOf(item.iItem, item.iSubItem), item.pszText, item.cchTextMax);
      return true;
    }
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(LParam)->item;
      if (item.mask & LVIF_TEXT)
        CopyText(textOf(item.iItem, item.iSubItem), item.pszText, item.cchTextMax);
      return true;
    }
    case LVN_ITEMCHANGED: {
      const auto& change = *reinterpret_cast<const NMLISTVIEW*>(LParam);
      if (!FMovingSelection && (change.uChanged & LVIF_STATE) &&
          ((change.uOldState ^ change.uNewState) & LVIS_SELECTED))
        SelectionBecomes(rowAt(ListView_GetNextItem(HandleOf(FHandle), -1, LVNI_SELECTED)));
      return true;
    }
    case LVN_ODSTATECHANGED: {
      const auto& change = *reinterpret_cast<const NMLVODSTATECHANGE*>(LParam);
      if (!FMovingSelection && ((change.uOldState ^ change.uNewState) & LVIS_SELECTED))
        SelectionBecomes(rowAt(ListView_GetNextItem(HandleOf(FHandle), -1, LVNI_SELECTED)));
      return true;
    }
    case LVN_ODFINDITEMA: {
      // Typing a row's first characters goes to it, as in a list that holds its own texts.
      const auto& find = *reinterpret_cast<const NMLVFINDITEMA*>(LParam);
      Result = -1;
      if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz) return true;
      const int count = FItems.Count();
      const std::string_view typed = find.lvfi.psz;
      for (int i = 0; i < count; ++i) {
        const int index = (std::max(find.iStart, 0) + i) % count;
        const std::string_view caption = FItems.Item(index)->Caption();
        const bool whole = !(find.lvfi.flags & LVFI_PARTIAL);
        if (whole ? caption.size() != typed.size() : caption.size() < typed.size()) continue;
        if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, caption.data(),
                           static_cast<int>(typed.size()), typed.data(),
                           static_cast<int>(typed.size())) == CSTR_EQUAL) {
          Result = index;
          break;
        }
      }
      return true;
    }
    case LVN_BEGINLABELEDITA:
    case LVN_BEGINLABELEDITW:
      Result = TRUE;  // read-only: no text is edited in place
      return true;
    default:
      return false;
  }
}

TListItem* TListView::Selected() const {
  return FSelected;
}

void TListView::SetSelected(TListItem* Item) {
  SelectionBecomes(Item);
  ShowSelection();
}

void TListView::SelectionBecomes(TListItem* Item) {
  if (Item == FSelected) return;
  TListItem* leaving = FSelected;
  FSelected = Item;
  if (!OnSelectItem) return;
  if (leaving) Application().Dispatch([&] { OnSelectItem(this, leaving, false); });
  if (Item) Application().Dispatch([&] { OnSelectItem(this, Item, true); });
}

void TListView::ShowSelection() {
  if (!FHandle) return;
  HWND list = HandleOf(FHandle);
  FMovingSelection = true;
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  if (FSelected) {
    const int index = FSelected->Index();
    // A row appended a moment ago: the window learns of it first.
    if (index >= FWindowCount) TellCount();
    ListView_SetItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetSelectionMark(list, index);
  }
  FMovingSelection = false;
}

void TListView::SetBorderStyle(int32_t Value) {
  FBorderStyle = Value;
  if (!FHandle) return;
  HWND list = HandleOf(FHandle);
  const LONG_PTR extended = GetWindowLongPtrA(list, GWL_EXSTYLE);
  SetWindowLongPtrA(list, GWL_EXSTYLE,
                    Value == 0 ? extended & ~WS_EX_CLIENTEDGE : extended | WS_EX_CLIENTEDGE);
  SetWindowPos(list, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TListView::SetGridLines(bool Value) {
  FGridLines = Value;
  if (FHandle)
    ListView_SetExtendedListViewStyleEx(HandleOf(FHandle), LVS_EX_GRIDLINES,
                                        Value ? LVS_EX_GRIDLINES : 0);
}

void TListView::ColumnsChanged() {
  // While the form is read, each column's adding, caption and width would each rebuild the
  // header; Loaded does it once, for the columns as read.
  if (IsLoading() || !FHandle) return;
  HWND list = HandleOf(FHandle);
  while (ListView_DeleteColumn(list, 0)) {
  }
  for (int i = 0; i < FColumns.Count(); ++i) {
    const TListColumn& column = *FColumns.Items(i);
    LVCOLUMNA info{};
    info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    info.fmt = LVCFMT_LEFT;
    info.cx = column.Width();
    info.pszText = const_cast<char*>(column.Caption().c_str());
    if (ListView_InsertColumn(list, i, &info) != i)
      throw Exception("Cannot add the column \"" + column.Caption() + "\" to the list's window");
  }
}

void TListView::Loaded() {
  TControl::Loaded();
  // The form's font is read before its controls; it is the list's from the start.
  ApplyFont();
  ColumnsChanged();
}

// How the window follows the rows: it holds only their count and its selection by place.

void TListView::ViewBeginAppend(int) {}

void TListView::ViewEndAppend() {
  // Telling the window a count costs it its scroll bar's update, a round trip to the window
  // system under Wine: a burst of appends tells it once, from the event loop.
  if (!FHandle || !ListsToCount().insert(this).second) return;
  try {
    PostToEventLoop(TListViewCount::Tell, reinterpret_cast<uintptr_t>(this));
  } catch (...) {
    ListsToCount().erase(this);
    throw;
  }
}

void TListView::TellCount() {
  if (!FHandle || FWindowCount == FItems.Count()) return;
  // The new rows are neither selected nor scrolled to, and only the rows from the first of
  // them on are painted again (if they show).
  FWindowCount = FItems.Count();
  ListView_SetItemCountEx(HandleOf(FHandle), FWindowCount,
                          LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void TListView::ViewBeginDelete(int Index) {
  // The selected row going leaves no row selected, reported while the row is still there.
  if (FSelected && FSelected->Index() == Index) SelectionBecomes(nullptr);
}

void TListView::ViewBeginClear() {
  SelectionBecomes(nullptr);
}

void TListView::ViewEndRemove() {
  if (!FHandle) return;
  // The rows the window shows change places: it learns the count now.
  FWindowCount = FItems.Count();
  ListView_SetItemCountEx(HandleOf(FHandle), FWindowCount, LVSICF_NOSCROLL);
  // The window's selection is by place: after the rows before it went, the selected row is
  // elsewhere, and no neighbour takes its place.
  ShowSelection();
}

void TListView::ViewRowChanged(int Row) {
  // A row the window has not counted yet is painted once it has.
  if (FHandle && Row < FWindowCount) ListView_RedrawItems(HandleOf(FHandle), Row, Row);
}
