/*
 * Shows the daily usage log of one adapter and the tasks that act on it. The adapter list picks a
 * log from the data mine's archives, and the day model reads that log as rows are drawn, newest
 * day first, with amounts in the unit chosen below the table. While the window is shown, a
 * one-second timer refills the model and restores the selection, current row and scroll position.
 * The data mine's LogsReplaced event reselects the adapter. User handlers run through Guarded, and
 * the tint delegate asks the window for each row's colour.
 */
#include "ui/logs/LogManager.h"

#include "config/AtomicFile.h"
#include "config/SettingsFile.h"
#include "seams/Clock.h"
#include "seams/Dialogs.h"
#include "seams/Messages.h"
#include "ui/GeneralError.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/Icons.h"
#include "usage/DataMine.h"
#include "usage/UsageReport.h"
#include "usage/UsageReportFormat.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace {
// The today tint marks the row dated today. The focus tint marks the current row and takes
// precedence over both the today tint and the selection (see RowTint and the delegate).
const QColor kTodayTint(0xCC, 0xAA, 0xFF);
const QColor kFocusTint(0xA0, 0xF5, 0xAE);

QString DateText(TDateTime date) {
    // A foreign file may hold anything; such a date is shown as the number it is.
    if (!IsUsableDate(date))
        return QString::number(date);
    // Shows the date in the user's short format; TodayText uses the same format, so RowTint can
    // compare the two texts directly.
    return QLocale().toString(DecodeDate(date), QLocale::ShortFormat);
}

QString TodayText() {
    return QLocale().toString(DecodeDate(Now()), QLocale::ShortFormat);
}
} // namespace

// The days of the shown log, newest first. The rows are read from the log when they are drawn,
// so a list of any length costs the same; the number of rows is fixed at each Refill, and a row
// the log no longer has shows empty until the next one.
class TDayListModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model is reset rather than updated row by row. The row count is taken once and capped at
    // INT_MAX, because Qt models count rows in int.
    void Refill(const TArchive* log, int unit) {
        beginResetModel();
        log_ = log;
        unit_ = unit;
        rows_ = log ? static_cast<int>(std::min<qsizetype>(log->Count(), INT_MAX)) : 0;
        endResetModel();
    }

    // Row 0 is the log's last record: with 10 records, row 0 reads RecordAt(9) and row 9 reads
    // RecordAt(0). A row out of range, or no log at all, gives null, which data() shows as an
    // empty cell.
    const TUsageRecord* Record(int row) const {
        if (!log_ || row < 0 || row >= rows_)
            return nullptr;
        return log_->RecordAt(rows_ - 1 - row);
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const TUsageRecord* r = Record(index.row());
        if (!r)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
            case 0:
                return DateText(r->Date);
            case 1:
                // Amounts are formatted in the unit given at the last Refill.
                return FormatAmount(r->In, unit_);
            default:
                return FormatAmount(r->Out, unit_);
            }
        case Qt::DecorationRole:
            // Only the date column carries the program icon.
            if (index.column() == 0)
                return ProgramIcon();
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == 0)
                return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const char* const captions[] = {"Date", "Downloaded", "Uploaded"};
        return section >= 0 && section < 3 ? QString::fromLatin1(captions[section]) : QVariant();
    }
    // Cells can be selected but never edited, since ItemIsEditable is not among the flags.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    const TArchive* log_ = nullptr;
    int unit_ = 2;
    int rows_ = 0;
};

namespace {
// Draws the tinted rows. The focused row shows its green rather than the selection colour.
class TRowTintDelegate final : public QStyledItemDelegate {
public:
    TRowTintDelegate(const TLogManager& manager, QObject* parent)
        : QStyledItemDelegate(parent), manager_(manager) {}

protected:
    // The tint is applied after the base options, so it replaces the default background. A focused
    // row drops its selected state so that its tint shows instead of the selection highlight. Any
    // tinted row that is not selected gets black text.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor tint = manager_.RowTint(index.row());
        if (!tint.isValid())
            return;
        option->backgroundBrush = tint;
        if (tint == kFocusTint)
            option->state &= ~QStyle::State_Selected;
        if (!(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text, Qt::black);
    }

private:
    const TLogManager& manager_;
};
} // namespace

TLogManager::TLogManager(const TProgramObjects& objects, QWidget* parent)
    : QDialog(parent), objects_(objects) {
    setObjectName(QStringLiteral("LogManager"));
    setWindowTitle(QStringLiteral("Log Manager"));
    // Where Tahoma is missing, a face of its width keeps the texts inside their fixed places
    // better than the wider default sans face would.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Arial")});
    font.setPointSize(8);
    setFont(font);
    // The window has a fixed size, and every control below is placed at absolute coordinates
    // within it.
    setFixedSize(534, 417);
    setSizeGripEnabled(false);

    lViewAdapter = new QLabel(QStringLiteral("View Adapter:"), this);
    lViewAdapter->setObjectName(QStringLiteral("lViewAdapter"));
    lViewAdapter->setGeometry(8, 11, 74, 16);

    cbAdapterList = new QComboBox(this);
    cbAdapterList->setObjectName(QStringLiteral("cbAdapterList"));
    cbAdapterList->setGeometry(82, 8, 444, 22);

    days_ = new TDayListModel(this);
    DataWindow = new QTableView(this);
    DataWindow->setObjectName(QStringLiteral("DataWindow"));
    DataWindow->setGeometry(8, 43, 325, 294);
    DataWindow->setModel(days_);
    // The delegate holds a reference to this window and is parented to the table, which this
    // window owns, so the delegate does not outlive the window.
    DataWindow->setItemDelegate(new TRowTintDelegate(*this, DataWindow));
    DataWindow->setShowGrid(true);
    DataWindow->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataWindow->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DataWindow->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataWindow->setWordWrap(false);
    DataWindow->setIconSize(QSize(16, 16));
    DataWindow->verticalHeader()->hide();
    DataWindow->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DataWindow->verticalHeader()->setMinimumSectionSize(1);
    // Rows are 18 pixels tall, or the font height plus 4 if that is taller.
    DataWindow->verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
    QHeaderView* columns = DataWindow->horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->resizeSection(0, 128);
    columns->resizeSection(1, 96);
    columns->resizeSection(2, 96);
    // The last column takes what the scroll bar leaves, so no sideways scrolling is needed.
    columns->setSectionResizeMode(2, QHeaderView::Stretch);

    lViewDataIn = new QLabel(QStringLiteral("View data in"), this);
    lViewDataIn->setObjectName(QStringLiteral("lViewDataIn"));
    lViewDataIn->setGeometry(12, 346, 68, 16);

    cbDataFormat = new QComboBox(this);
    cbDataFormat->setObjectName(QStringLiteral("cbDataFormat"));
    cbDataFormat->setGeometry(82, 343, 251, 22);
    // Each entry's index is the unit passed to the model and written to the settings, running from
    // 0 for bytes upward.
    cbDataFormat->addItems({QStringLiteral("b Bytes"), QStringLiteral("KB Kilobytes"),
                            QStringLiteral("MB Megabytes"), QStringLiteral("GB Gigabytes"),
                            QStringLiteral("TB Terrabytes")});
    cbDataFormat->setCurrentIndex(2);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(339, 43, 187, 321);
    pTasks = new QWidget;
    pTasks->setObjectName(QStringLiteral("pTasks"));
    PageControl->addTab(pTasks, QStringLiteral("Tasks"));

    cEnableLogging = new QCheckBox(QStringLiteral("Enable logging on this adapter"), pTasks);
    cEnableLogging->setObjectName(QStringLiteral("cEnableLogging"));
    cEnableLogging->setGeometry(8, 10, 173, 18);

    bDeleteAll = new QPushButton(QStringLiteral("Delete All"), pTasks);
    bDeleteAll->setObjectName(QStringLiteral("bDeleteAll"));
    bDeleteAll->setGeometry(8, 38, 80, 25);
    // The task buttons drop auto-default, so pressing Enter still reaches OK, the dialog's default
    // button.
    bDeleteAll->setAutoDefault(false);

    bImport = new QPushButton(QStringLiteral("Import.."), pTasks);
    bImport->setObjectName(QStringLiteral("bImport"));
    bImport->setGeometry(94, 38, 80, 25);
    bImport->setAutoDefault(false);

    bExport = new QPushButton(QStringLiteral("Export.."), pTasks);
    bExport->setObjectName(QStringLiteral("bExport"));
    bExport->setGeometry(8, 69, 80, 25);
    bExport->setAutoDefault(false);

    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setGeometry(455, 378, 75, 25);
    bOK->setDefault(true);

    Update = new QTimer(this);
    Update->setObjectName(QStringLiteral("Update"));
    // The timer runs only while the window is shown: showEvent starts it and hideEvent stops it.
    Update->setInterval(1000);

    // FormCreate fills the lists and makes the first selection before any signal is connected, so
    // those changes do not fire the handlers a second time.
    FormCreate();

    // Connected once the window has its first state: the handlers ran above already.
    connect(cbAdapterList, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { cbAdapterListSelect(); }); });
    connect(cbDataFormat, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { cbDataFormatSelect(); }); });
    connect(cEnableLogging, &QCheckBox::clicked, this,
            [this] { Guarded([this] { cEnableLoggingClick(); }); });
    connect(bDeleteAll, &QPushButton::clicked, this,
            [this] { Guarded([this] { bDeleteAllClick(); }); });
    connect(bImport, &QPushButton::clicked, this, [this] { Guarded([this] { bImportClick(); }); });
    connect(bExport, &QPushButton::clicked, this, [this] { Guarded([this] { bExportClick(); }); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(Update, &QTimer::timeout, this, [this] { Guarded([this] { UpdateTimer(); }); });
    // The handler id is kept so that the destructor can remove it; otherwise the data mine would
    // go on calling into a destroyed window.
    if (objects_.dataMine)
        logsHandler_ = objects_.dataMine->LogsReplaced.Add(
            [this] { Guarded([this] { cbAdapterListSelect(); }); });
}

TLogManager::~TLogManager() {
    if (objects_.dataMine)
        objects_.dataMine->LogsReplaced.Remove(logsHandler_);
}

void TLogManager::FormCreate() {
    QStringList lines;
    const int watched = objects_.dataMine ? objects_.dataMine->ListAdapters(&lines) : 0;
    cbAdapterList->addItems(lines);
    if (!lines.isEmpty())
        cbAdapterList->setCurrentIndex(std::clamp(watched, 0, static_cast<int>(lines.size()) - 1));
    // A log that cannot be opened is reported; the window opens all the same.
    Guarded([this] { cbAdapterListSelect(); });
    PageControl->setCurrentWidget(pTasks);
    // Only an edited config.ini holds another number; it then shows the nearest unit.
    const int unit = objects_.settings ? objects_.settings->Read(Setting::preferredformat)
                                       : Setting::preferredformat.defaultValue;
    cbDataFormat->setCurrentIndex(ClampUnit(unit));
    // Called directly because the signal is not connected yet. It also writes the chosen unit back
    // to the settings and fills the list.
    cbDataFormatSelect();
}

void TLogManager::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window is centred on its first show only, so a position the user moves it to is kept on
    // later shows.
    if (!centred_) {
        centred_ = true;
        CentreWindow(*this, nullptr);
    }
    Update->start();
}

void TLogManager::hideEvent(QHideEvent* event) {
    Update->stop();
    QDialog::hideEvent(event);
}

void TLogManager::cbAdapterListSelect() {
    const int index = cbAdapterList->currentIndex();
    if (index < 0 || !objects_.dataMine)
        return;
    // Lines are "description @key"; keys hold no "@", descriptions might.
    const QString line = cbAdapterList->itemText(index);
    // lastIndexOf gives -1 when the line has no "@", so the whole line becomes the key. A line
    // "Wi-Fi @ home @eth0" yields the key "eth0".
    const QString key = line.mid(line.lastIndexOf(QLatin1Char('@')) + 1);
    // The model is emptied and log_ cleared before the lookup, so the list shows no rows of the
    // previous log if the lookup does not complete.
    log_ = nullptr;
    days_->Refill(nullptr, cbDataFormat->currentIndex());
    log_ = objects_.dataMine->Archives->Find(key);
    // Without settings, logging is shown as enabled.
    cEnableLogging->setChecked(!objects_.settings || objects_.settings->PerformLogs(log_->Name));
    RefreshList();
}

void TLogManager::cbDataFormatSelect() {
    // Only the format the window opens with next time depends on it being stored.
    if (objects_.settings)
        (void)objects_.settings->Write(Setting::preferredformat, cbDataFormat->currentIndex());
    RefreshList();
}

void TLogManager::cEnableLoggingClick() {
    if (!log_ || !objects_.settings)
        return;
    // A choice config.ini does not take is not in effect either: the box shows what is.
    if (!objects_.settings->WriteBool(QString::fromLatin1(Setting::kPerformLogs), log_->Name,
                                      cEnableLogging->isChecked()))
        cEnableLogging->setChecked(objects_.settings->PerformLogs(log_->Name));
}

void TLogManager::bDeleteAllClick() {
    if (!log_)
        return;
    if (!Messages().Ask(QStringLiteral("Delete All"),
                        QStringLiteral("Are you sure you want to erase all log data for this "
                                       "adapter?"),
                        MessageIcon::Question))
        return;
    // The question's own loop went on sampling: the log is erased as it stands now.
    log_->Reset();
    RefreshList();
}

void TLogManager::bImportClick() {
    const QString path =
        Dialogs().OpenFile(QStringLiteral("Import Log"),
                           QStringLiteral("Meterlyn 1.0 Data Files (*.dat)|*.dat"), QString(), {});
    // The import runs only when there is a chosen path, a current log and a confirmation.
    if (!path.isEmpty() && log_ &&
        Messages().Ask(QStringLiteral("Import Log"),
                       QStringLiteral("Are you sure you want to import this log? Changes to the "
                                      "existing log will be lost"),
                       MessageIcon::Question)) {
        // A refused file (missing, or not a log) leaves the log as it was and says why.
        Guarded([this, &path] { log_->Import(path); });
    }
    // The list is refreshed even when nothing was imported.
    RefreshList();
}

// The days as the list shows them, for a spreadsheet: ISO dates and whole bytes.
void TLogManager::bExportClick() {
    if (!log_)
        return;
    const QString path =
        Dialogs().SaveFile(QStringLiteral("Export Log"), QStringLiteral("CSV Files (*.csv)|*.csv"),
                           QStringLiteral("csv"), log_->Name + QStringLiteral(".csv"));
    if (path.isEmpty())
        return;
    // Taken after the chooser: its loop went on sampling.
    if (!WriteFileAtomically(path, DaysCsv(log_->Days)))
        Messages().Show(QStringLiteral("Export Log"),
                        QStringLiteral("The file %1 could not be written.").arg(path),
                        MessageIcon::Error);
}

void TLogManager::bOKClick() {
    accept();
}

void TLogManager::RefreshList() {
    days_->Refill(log_, ClampUnit(cbDataFormat->currentIndex()));
}

// Refill resets the model, which drops the selection, the current index and the scroll position.
// These are saved first and put back afterwards, leaving out rows that no longer exist.
void TLogManager::UpdateTimer() {
    QItemSelectionModel* selection = DataWindow->selectionModel();
    QList<int> selected;
    for (const QModelIndex& index : selection->selectedRows())
        selected.append(index.row());
    const int current = DataWindow->currentIndex().row();
    const int scrolled = DataWindow->verticalScrollBar()->value();

    RefreshList();

    const int rows = days_->rowCount();
    QItemSelection again;
    for (const int row : selected)
        if (row < rows)
            again.select(days_->index(row, 0), days_->index(row, days_->columnCount() - 1));
    if (current >= 0 && current < rows)
        selection->setCurrentIndex(days_->index(current, 0), QItemSelectionModel::NoUpdate);
    selection->select(again, QItemSelectionModel::ClearAndSelect);
    // Restoring the scroll value keeps the view still across refreshes; if the list has shrunk,
    // the scroll bar clamps the value to its new range.
    DataWindow->verticalScrollBar()->setValue(scrolled);
}

// The delegate asks this for every painted cell. The current row is checked first, so a row that
// is both current and today shows the focus tint. Today is found by comparing formatted date
// texts, so an unusable date, which is shown as a number, does not match.
QColor TLogManager::RowTint(int row) const {
    if (row < 0 || row >= days_->rowCount())
        return {};
    if (row == DataWindow->currentIndex().row())
        return kFocusTint;
    const TUsageRecord* r = days_->Record(row);
    if (r && DateText(r->Date) == TodayText())
        return kTodayTint;
    return {};
}
