#include "nimbo_qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "messaging/urls.h"
#include "nimbo/collection.h"
#include "nimbo/display.h"
#include "nimbo/download_feedback.h"
#include "nimbo/lifecycle.h"
#include "nimbo/search.h"
#include "nimbo/startup.h"
#include "platform/file_error.h"
#include "qt_common/caption_width.h"
#include "qt_common/pictures.h"
#include "qt_common/qt_text.h"
#include "status/registry.h"

namespace ui_qt {
namespace {

QFont LabelFont() {
  // Looking through the installed families is costly, and the answer does not change while the
  // window runs.
  static const QFont chosen = [] {
    QFont font;
    if (QFontDatabase::families().contains("Arial Black")) {
      font.setFamily("Arial Black");
    } else {
      font.setFamily("DejaVu Sans");
      font.setBold(true);
    }
    font.setPointSize(9);
    return font;
  }();
  return chosen;
}

QFrame* Rule(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

int WindowStateOf(Qt::WindowStates states) {
  if (states & Qt::WindowMinimized) return window::kMinimised;
  if (states & Qt::WindowMaximized) return window::kMaximised;
  return window::kNormal;
}

}  // namespace

MainWindow::MainWindow(window::Nimbo& nimbo, QtDesktop& desktop)
    : nimbo_(nimbo), desktop_(desktop) {
  setObjectName("Window");
  setWindowIcon(WindowIcon());
  setMouseTracking(true);
  setFont(LabelFont());
  Parts parts = BuildWidgets();
  LayOut(parts);
  ChainTabs(parts);
  WireLabels(parts);
  WireTheRest();
}

MainWindow::Parts MainWindow::BuildWidgets() {
  window::Window& w = nimbo_.w;
  Parts parts;
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("TreeView");
  tree_->setHeaderHidden(true);
  tree_->installEventFilter(this);

  parts.heading = Label("Label1", this);
  search_for_ = new QLineEdit(this);
  search_for_->setObjectName("tSearchFor");
  search_for_->installEventFilter(this);
  parts.find = Label("lFind", this);
  parts.stats = Label("lStats", this);
  parts.response = Label("lResponse", this);
  parts.stats->ElideInTheMiddle();
  parts.response->ElideInTheMiddle();

  BuildResults(parts);
  BuildActions(parts);

  parts.help = Label("lHelp", this);
  for (auto [name, element] :
       {std::pair{"lAdd", &w.lAdd}, std::pair{"lRemove", &w.lRemove},
        std::pair{"lModify", &w.lModify}, std::pair{"lDisplayLocal", &w.lDisplayLocal}}) {
    parts.collection_labels.push_back({Label(name, this), element});
  }
  // The bottom line: the model's feedback on searches and downloads, and any failure of a handler.
  auto* bottom = new QStatusBar(this);
  bottom->setObjectName("BottomLine");
  bottom->setSizeGripEnabled(false);
  parts.feedback = Label("lFeedback", bottom);
  parts.feedback->ElideInTheMiddle();
  bottom->addWidget(parts.feedback, 1);
  parts.bottom = bottom;

  labels_.insert(labels_.end(), {{parts.heading, &w.Label1},
                                 {parts.find, &w.lFind},
                                 {parts.stats, &w.lStats},
                                 {parts.response, &w.lResponse},
                                 {parts.path_heading, &w.Label5},
                                 {parts.url, &w.lURL},
                                 {parts.description_heading, &w.Label6},
                                 {description_, &w.lLongDesc},
                                 {parts.help, &w.lHelp},
                                 {up_, &w.iUpResults},
                                 {down_, &w.iDownResults},
                                 {parts.feedback, &w.lFeedback}});
  for (auto [label, element] : parts.collection_labels) labels_.push_back({label, element});
  return parts;
}

void MainWindow::BuildResults(Parts& parts) {
  window::Window& w = nimbo_.w;
  results_ = new QFrame(this);
  results_->setObjectName("fResults");
  results_->setAcceptDrops(true);
  results_->setMouseTracking(true);
  results_->installEventFilter(this);
  auto* rows = new QGridLayout(results_);
  for (int i = 0; i < 3; ++i) {
    auto* source = Label(("lSource" + std::to_string(i)).c_str(), results_);
    auto* file = Label(("lFile" + std::to_string(i)).c_str(), results_);
    auto* details = Label(("lDetails" + std::to_string(i)).c_str(), results_);
    // Each row keeps its place and size whatever it shows, so that paging moves only the texts.
    source->setFixedWidth(90);
    for (ClickLabel* label : {source, file, details}) {
      label->setFixedHeight(label->fontMetrics().height());
    }
    source->ElideInTheMiddle();
    file->ElideInTheMiddle();
    rows->addWidget(source, 2 * i, 0);
    rows->addWidget(file, 2 * i, 1);
    rows->addWidget(details, 2 * i + 1, 1);
    labels_.push_back({source, &w.lSource[i]});
    labels_.push_back({file, &w.lFile[i]});
    labels_.push_back({details, &w.lDetails[i]});
    details_[static_cast<size_t>(i)] = details;
    parts.rows.push_back({source, file, details});
  }
  up_ = Label("iUpResults", results_);
  up_->setPixmap(ArrowPicture(true));
  down_ = Label("iDownResults", results_);
  down_->setPixmap(ArrowPicture(false));
  for (ClickLabel* arrow : {up_, down_}) {
    QSizePolicy policy = arrow->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    arrow->setSizePolicy(policy);
  }
  rows->addWidget(up_, 0, 2, Qt::AlignTop);
  rows->addWidget(down_, 4, 2, 2, 1, Qt::AlignBottom);
  rows->setColumnStretch(1, 1);
}

void MainWindow::BuildActions(Parts& parts) {
  window::Window& w = nimbo_.w;
  actions_ = new QFrame(this);
  actions_->setObjectName("fActions");
  actions_->setMouseTracking(true);
  actions_->installEventFilter(this);
  auto* details_layout = new QGridLayout(actions_);
  parts.path_heading = Label("Label5", actions_);
  parts.url = Label("lURL", actions_);
  parts.url->ElideInTheMiddle();
  parts.description_heading = Label("Label6", actions_);
  description_ = Label("lLongDesc", actions_);
  description_->setWordWrap(true);
  // A long word cannot wrap: it is cut at the pane's edge rather than widening the window, and
  // the whole description is in the tooltip.
  description_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  details_layout->addWidget(parts.path_heading, 0, 0);
  details_layout->addWidget(parts.url, 0, 1);
  details_layout->addWidget(parts.description_heading, 1, 0);
  details_layout->addWidget(description_, 1, 1);
  auto* action_column = new QVBoxLayout;
  for (int k = 0; k < 5; ++k) {
    auto* action = Label(("lAction" + std::to_string(k)).c_str(), actions_);
    labels_.push_back({action, &w.lAction[k]});
    parts.actions.push_back(action);
    action_column->addWidget(action);
  }
  details_layout->addLayout(action_column, 0, 2, 3, 1);
  details_layout->setColumnStretch(1, 1);
}

void MainWindow::LayOut(const Parts& parts) {
  auto* top = new QHBoxLayout;
  top->addWidget(parts.heading);
  top->addWidget(search_for_, 1);
  top->addWidget(parts.find);
  auto* status = new QHBoxLayout;
  status->addWidget(parts.stats, 1);
  status->addWidget(parts.response);
  auto* collection_row = new QHBoxLayout;
  for (auto [label, element] : parts.collection_labels) collection_row->addWidget(label);
  auto* right = new QVBoxLayout;
  right->addLayout(top);
  right->addLayout(status);
  right->addWidget(Rule(this));
  right->addWidget(results_);
  right->addWidget(Rule(this));
  right->addWidget(actions_, 1);
  right->addLayout(collection_row);
  right->addWidget(parts.help);
  auto* main = new QHBoxLayout;
  main->addWidget(tree_);
  main->addLayout(right, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(main, 1);
  outer->addWidget(parts.bottom);
  resize(720, 460);
}

void MainWindow::ChainTabs(const Parts& parts) {
  // Tab goes the way the eye reads: the categories, the search box and [find], the rows, their
  // actions, then the collection's links and the help.
  std::vector<QWidget*> tab_chain = {tree_, search_for_, parts.find};
  for (const auto& [source, file, details] : parts.rows) tab_chain.push_back(file);
  tab_chain.insert(tab_chain.end(), parts.actions.begin(), parts.actions.end());
  for (auto [label, element] : parts.collection_labels) tab_chain.push_back(label);
  tab_chain.push_back(parts.help);
  for (size_t i = 0; i < tab_chain.size(); ++i) {
    if (auto* label = qobject_cast<ClickLabel*>(tab_chain[i])) label->TakeTabFocus();
    if (i > 0) setTabOrder(tab_chain[i - 1], tab_chain[i]);
  }
}

void MainWindow::WireLabels(const Parts& parts) {
  for (int i = 0; i < static_cast<int>(parts.rows.size()); ++i) {
    for (ClickLabel* label : parts.rows[static_cast<size_t>(i)]) {
      connect(label, &ClickLabel::clicked, this,
              [this, i] { Handle([&] { window::OnDetailsClick(nimbo_, i); }); });
    }
  }
  for (int k = 0; k < static_cast<int>(parts.actions.size()); ++k) {
    ClickLabel* action = parts.actions[static_cast<size_t>(k)];
    connect(action, &ClickLabel::clicked, this,
            [this, k] { Handle([&] { window::OnActionClick(nimbo_, k); }); });
    connect(action, &ClickLabel::hovered, this,
            [this, k] { Handle([&] { window::OnMouseOver(nimbo_.w.lAction[k]); }); });
  }
  connect(parts.find, &ClickLabel::clicked, this, &MainWindow::Find);
  connect(parts.find, &ClickLabel::hovered, this,
          [this] { Handle([&] { window::OnMouseOver(nimbo_.w.lFind); }); });
  connect(parts.help, &ClickLabel::clicked, this,
          [this] { Handle([&] { window::OnHelpClick(nimbo_); }); });
  connect(parts.help, &ClickLabel::hovered, this,
          [this] { Handle([&] { window::OnMouseOver(nimbo_.w.lHelp); }); });
  connect(parts.feedback, &ClickLabel::clicked, this,
          [this] { Handle([&] { window::OnFeedbackClick(nimbo_); }); });
  connect(up_, &ClickLabel::pressed, this,
          [this] { Handle([&] { window::OnUpMouseDown(nimbo_); }); });
  connect(up_, &ClickLabel::released, this,
          [this] { Handle([&] { window::OnUpMouseUp(nimbo_); }); });
  connect(down_, &ClickLabel::pressed, this,
          [this] { Handle([&] { window::OnDownMouseDown(nimbo_); }); });
  connect(down_, &ClickLabel::released, this,
          [this] { Handle([&] { window::OnDownMouseUp(nimbo_); }); });
  for (auto [label, element] : parts.collection_labels) {
    ui::Element* model = element;
    connect(label, &ClickLabel::hovered, this,
            [this, model] { Handle([&] { window::OnMouseOver(*model); }); });
  }
  connect(parts.collection_labels[0].first, &ClickLabel::clicked, this,
          [this] { Handle([&] { window::OnAddClick(nimbo_); }); });
  connect(parts.collection_labels[1].first, &ClickLabel::clicked, this,
          [this] { Handle([&] { window::OnRemoveClick(nimbo_); }); });
  connect(parts.collection_labels[3].first, &ClickLabel::clicked, this,
          [this] { Handle([&] { window::OnDisplayLocalClick(nimbo_); }); });
}

void MainWindow::WireTheRest() {
  // Return and the keypad's Enter alike.
  connect(search_for_, &QLineEdit::returnPressed, this, &MainWindow::Find);
  connect(search_for_, &QLineEdit::textEdited, this,
          [this](const QString& text) { nimbo_.w.tSearchFor.text = Bytes(text); });
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    Handle([&] { window::OnTreeClick(nimbo_, item->data(0, Qt::UserRole).toInt()); });
  });
  // A category chosen with the keys is chosen as by a click, but the focus stays in the tree.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (syncing_ || !item || !tree_->hasFocus()) return;
    Handle([&] {
      window::OnTreeClick(nimbo_, item->data(0, Qt::UserRole).toInt());
      nimbo_.w.focus = window::Focus::kNone;
    });
  });
  connect(&desktop_.icon(), &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::Trigger) return;
            Handle([&] {
              desktop::TrayMouseMessage(nimbo_.tray, desktop_, nimbo_, desktop::kLeftButtonUp);
            });
          });

  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &MainWindow::Tick);
  connect(&tick_watch_changed_, &QSocketNotifier::activated, this, [this] {
    if (tick_watch_.Rest(std::chrono::milliseconds(0)) && timer_.isActive()) timer_.start(0);
  });
  dialog_ = new DownloadDialogWidget(nimbo_, this);
  nimbo_.repaint = [this] {
    Sync();
    repaint();
  };
}

void MainWindow::Find() {
  Handle([&] { window::OnFindClick(nimbo_); });
}

ClickLabel* MainWindow::Label(const char* name, QWidget* parent) {
  auto* label = new ClickLabel(parent);
  label->setObjectName(name);
  return label;
}

template <class Handler>
void MainWindow::Handle(Handler handler) {
  try {
    handler();
  } catch (const platform::FileError& e) {
    // Said where the window says everything else that went wrong.
    window::SetFeedback(nimbo_.w, platform::ShownText(e), ui::kRed);
  }
  Sync();
}

void MainWindow::Load() {
  Handle([&] { window::LoadWindow(nimbo_); });
  if (nimbo_.w.Reciever.enabled) timer_.start(nimbo_.w.Reciever.interval);
}

void MainWindow::Tick() {
  if (unloaded_) return;
  QElapsedTimer tick;
  tick.start();
  Handle([&] {
    try {
      tick_watch_.WaitOn(window::TickWatch(nimbo_));
    } catch (const platform::FileError&) {
      // Without a watch the timer alone runs the ticks.
    }
    window::Reciever(nimbo_);
  });
  // As a timer fires: an interval after the last firing, at once when the tick took longer.
  int interval = nimbo_.w.Reciever.interval;
  if (nimbo_.w.Reciever.enabled) {
    timer_.start(static_cast<int>(std::max<qint64>(0, interval - tick.elapsed())));
  }
}

void MainWindow::Sync() {
  if (syncing_) return;
  syncing_ = true;
  setWindowTitle(Text(nimbo_.w.caption));
  SyncLabels();
  SyncTree();
  SyncShown();
  dialog_->Sync();
  syncing_ = false;
}

void MainWindow::SyncLabels() {
  window::Window& w = nimbo_.w;
  // Only what changed is handed to the toolkit: each change restyles and repaints the label, and
  // the window syncs after every tick.
  QFont base = LabelFont();
  for (auto [label, element] : labels_) {
    QString caption = Text(element->caption);
    if (label != up_ && label != down_ && label->text() != caption) label->setText(caption);
    QFont font = base;
    font.setUnderline(element->underline);
    if (label->font() != font) label->setFont(font);
    // A disabled label is drawn greyed, whatever its colour.
    ui::Colour colour = element->enabled ? element->fore : ui::Colour{128, 128, 128};
    QString style =
        QString("color: rgb(%1,%2,%3)").arg(colour.red).arg(colour.green).arg(colour.blue);
    if (label->styleSheet() != style) label->setStyleSheet(style);
    if (label->isHidden() == element->visible) label->setVisible(element->visible);
    if (label->isEnabled() != element->enabled) label->setEnabled(element->enabled);
  }
  if (description_->toolTip() != description_->text())
    description_->setToolTip(description_->text());
  // The size line shows the size as a bare number; its tooltip says it in a reader's words.
  for (size_t i = 0; i < details_.size(); ++i) {
    QString size = Text(window::SizeTip(w.Results[w.TopRow + i]));
    if (details_[i]->toolTip() != size) details_[i]->setToolTip(size);
  }
  up_->setFrameStyle(w.iUpResults.border ? QFrame::Box : QFrame::NoFrame);
  down_->setFrameStyle(w.iDownResults.border ? QFrame::Box : QFrame::NoFrame);
  if (search_for_->text() != Text(w.tSearchFor.text)) {
    search_for_->setText(Text(w.tSearchFor.text));
  }
}

void MainWindow::SyncTree() {
  window::Window& w = nimbo_.w;
  if (tree_->topLevelItemCount() == 0 && !w.TreeView.nodes.empty()) {
    std::map<std::string, QTreeWidgetItem*> by_key;
    for (size_t i = 0; i < w.TreeView.nodes.size(); ++i) {
      const ui::TreeNode& node = w.TreeView.nodes[i];
      auto* item = node.parent.empty() ? new QTreeWidgetItem(tree_)
                                       : new QTreeWidgetItem(by_key[node.parent]);
      item->setText(0, Text(node.caption));
      item->setIcon(0, QIcon(TreePicture(node.picture)));
      item->setData(0, Qt::UserRole, static_cast<int>(i));
      by_key[node.key] = item;
    }
    tree_->expandAll();
    tree_->setFixedWidth(WidthForCaptions(*tree_));
  }
  QTreeWidgetItemIterator it(tree_);
  for (; *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).toInt() == w.TreeView.selected) tree_->setCurrentItem(*it);
  }
  if (w.focus == window::Focus::kSearchFor) {
    search_for_->setFocus();
    w.focus = window::Focus::kNone;
  }
}

void MainWindow::SyncShown() {
  window::Window& w = nimbo_.w;
  if (w.placement && !placed_) {
    placed_ = true;
    PlaceOnScreen(*w.placement);
  }
  if (!w.visible) {
    // Without a notification area to come back from, the window stays in the task bar.
    if (desktop_.tray_available()) {
      hide();
    } else if (!isMinimized()) {
      showMinimized();
    }
  } else if (!isVisible() || WindowStateOf(windowState()) != w.state) {
    if (w.state == window::kMaximised) {
      showMaximized();
    } else if (w.state == window::kMinimised) {
      showMinimized();
    } else {
      showNormal();
    }
  }
}

void MainWindow::PlaceOnScreen(const window::Placement& placement) {
  QRect place(placement.x, placement.y, placement.width, placement.height);
  // A place on a screen that is gone (or moved) is brought onto the nearest one there is.
  QScreen* screen = QGuiApplication::screenAt(place.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    QRect room = screen->availableGeometry();
    place.setSize(place.size().boundedTo(room.size()));
    place.moveLeft(std::clamp(place.left(), room.left(), room.right() - place.width() + 1));
    place.moveTop(std::clamp(place.top(), room.top(), room.bottom() - place.height() + 1));
  }
  setGeometry(place);
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || syncing_ || unloaded_) return;
  int state = WindowStateOf(windowState());
  if (state == nimbo_.w.state) return;
  Handle([&] { window::SetWindowState(nimbo_, state); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!unloaded_) {
    unloaded_ = true;
    timer_.stop();
    QRect normal = normalGeometry();
    if (normal.isValid()) {
      nimbo_.w.placement =
          window::Placement{normal.x(), normal.y(), normal.width(), normal.height()};
    }
    try {
      window::UnloadWindow(nimbo_);
    } catch (const platform::FileError&) {
      // Closing goes on whatever it could not tidy.
    }
    dialog_->hide();
  }
  event->accept();
}

// The tray icon's clicks arrive through its own activated signal. A move over the window is only
// a move, also 514 pixels from the left edge, and must not run the tray's restore steps.
void MainWindow::mouseMoveEvent(QMouseEvent*) {
  Handle([&] { window::ResetHover(nimbo_); });
}

void MainWindow::DropFiles(const std::vector<std::string>& host_paths) {
  std::vector<std::string> paths;
  for (const std::string& host : host_paths) {
    if (std::optional<std::string> path = nimbo_.pc.os.VirtualPathOf(host)) paths.push_back(*path);
  }
  Handle([&] { window::OnResultsDrop(nimbo_, paths); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_for_ &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    int code = key->key() == Qt::Key_Up     ? window::kKeyUp
               : key->key() == Qt::Key_Down ? window::kKeyDown
                                            : 0;
    if (code == 0) return false;
    bool modifier = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    bool consumed = false;
    Handle([&] {
      consumed = event->type() == QEvent::KeyPress ? window::OnSearchKeyDown(nimbo_, code, modifier)
                                                   : window::OnSearchKeyUp(nimbo_, code);
    });
    return consumed;
  }
  if (watched == tree_ && event->type() == QEvent::FocusIn) {
    // Reached with Tab, the tree keeps the focus, so that the arrow keys choose a category.
    Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) {
      Handle([&] { window::OnTreeGotFocus(nimbo_); });
    }
    return false;
  }
  if (watched == results_ && event->type() == QEvent::DragEnter) {
    auto* drag = static_cast<QDragEnterEvent*>(event);
    if (drag->mimeData()->hasUrls()) drag->acceptProposedAction();
    return true;
  }
  if (watched == results_ && event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    std::vector<std::string> paths;
    for (const QUrl& url : drop->mimeData()->urls()) {
      if (url.isLocalFile()) paths.push_back(Bytes(url.toLocalFile()));
    }
    DropFiles(paths);
    drop->acceptProposedAction();
    return true;
  }
  if (watched == actions_ && event->type() == QEvent::MouseMove) {
    Handle([&] { window::ResetHover(nimbo_); });
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ui_qt
