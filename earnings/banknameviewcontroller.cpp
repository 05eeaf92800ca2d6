/*
 * Runs the bank picker in one of two modes, chosen before the view loads. One mode shows the bank
 * list, fetched until one fetch succeeds; the other shows the branches of a bank in a city,
 * fetched on each load and narrowed by a search field. Replies land in banksReplied or
 * branchesReplied, which require an exact success, fill the lists and reload the table. A refusal
 * or a transport failure dismisses the overlay with a message. In branch mode m_tempBankArr keeps
 * the whole reply and m_sonBankArr the rows shown, which each search rebuilds from it.
 */
#include "earnings/banknameviewcontroller.h"

#include "earnings/bankreplies.h"
#include "earnings/logging.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableviewcell.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

// What the pickers show when the service cannot be reached or its answer cannot be read.
const QString kBankListFailure = QStringLiteral("要么网掉了要么服务器崩了～");
// How long, in seconds, each failure text stays up.
constexpr double kErrorSeconds = 1.2;
// Used for both the search strip and the section header height; the two must match so rows start
// below the field.
constexpr qreal kSearchHeaderHeight = 50;

} // namespace

BankNameViewController::BankNameViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("bankNamePicker"));
}

BankNameViewController::~BankNameViewController()
{
    // The table outlives this part of the screen by a moment: it must not ask it for rows.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

void BankNameViewController::getBankName(BankNameBlock block)
{
    if (block)
        m_bankNameBlock = std::move(block);
}

void BankNameViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, Palette::PageBackground);
    m_navigationBar =
        addBackNavigationBar(this, m_isSonBank ? QStringLiteral("请选择开户支行") : QStringLiteral("请选择开户银行"));
    m_dataSource.clear();
    buildTable();
    // Only branch mode gets the search field, and it fetches on every load. The bank list is
    // skipped once a reply has filled it.
    if (m_isSonBank) {
        buildSearchBar();
        m_sonBankArr.clear();
        getSonBankName();
    } else if (!m_bankListLoaded) {
        getBankNameData();
    }
}

void BankNameViewController::buildTable()
{
    const QRect screen = mainScreenBounds();
    m_table = new TableView(TableViewStyle::Plain, this);
    m_table->setObjectName(QStringLiteral("table"));
    // Branch mode runs the table to the bottom edge; bank mode stops 50 pixels shorter.
    m_table->setGeometry(0, 66, screen.width(), screen.height() - (m_isSonBank ? 66 : 116));
    m_table->setDataSource(this);
    m_table->setDelegate(this);
}

void BankNameViewController::buildSearchBar()
{
    const int width = mainScreenBounds().width();
    // Over the table's clear section header, so the first row starts below the field.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("searchHeader"));
    header->setGeometry(0, 66, width, int(kSearchHeaderHeight));
    m_searchBar = new FormTextField(header);
    m_searchBar->setObjectName(QStringLiteral("searchBar"));
    m_searchBar->setGeometry(20, 10, width - 40, 30);
    m_searchBar->setPlaceholderText(QStringLiteral("搜索"));
    m_searchBar->setBorder(1, Palette::Hairline, 4, Qt::white);
    m_searchBar->setTextMargins(6, 0, 0, 0);
    m_searchBar->setFont(systemFontOfSize(14));
    m_searchBar->setClearButtonMode(FormTextField::ClearButtonMode::WhileEditing);
    m_searchBar->setDelegate(this);
    // Each change, typed or cleared, reaches textDidChange after the delegate calls have set
    // m_isDeleteState.
    connect(m_searchBar, &FormTextField::editingChanged, this, [this] { textDidChange(m_searchBar->text()); });
    // The header is raised over the table, which was created earlier, so the field receives taps.
    header->raise();
}

void BankNameViewController::getBankNameData()
{
    StatusOverlay::show();
    // Both lists are emptied first, so nothing from an earlier reply remains if this fetch fails.
    m_bankIdArr.clear();
    m_bankArr.clear();
    // The bank list is public: no member, no signature, no parameter at all.
    NetServiceEngine::sharedInstance()->postPath(
        this, QStringLiteral("/user/sel_bank_info"), QVariantMap(),
        [this](const ServiceEnvelope &reply) { banksReplied(reply); }, listFailed);
}

void BankNameViewController::banksReplied(const ServiceEnvelope &reply)
{
    // Only an exact success fills the list; any other reply shows a message and leaves the lists
    // empty.
    if (!reply.isSuccess(ServiceEnvelope::Match::Exact)) {
        dismissWithRefusal(reply);
        return;
    }
    const BankReplies::Banks banks = BankReplies::banks(reply);
    m_bankArr = banks.names;
    m_bankIdArr = banks.numbers;
    // This is the only place the flag is set, so a failed or refused fetch is tried again on the
    // next load.
    m_bankListLoaded = true;
    StatusOverlay::dismiss();
    m_table->reloadData();
}

void BankNameViewController::getSonBankName()
{
    StatusOverlay::show();
    m_sonBankArr.clear();
    m_bankIdArr.clear();
    // All three lists are emptied so neither the shown rows nor the search's source keep branches
    // from before.
    m_tempBankArr.clear();
    // A choice the form never made is unset here and goes as empty text.
    const QVariantMap parameters{
        {QStringLiteral("bank_num"), m_bankNum},
        {QStringLiteral("bank_name"), m_bankName},
        {QStringLiteral("province"), m_province},
        {QStringLiteral("city"), m_city},
    };
    NetServiceEngine::sharedInstance()->postPath(
        this, QStringLiteral("user/sel_kid_bank_info"), parameters,
        [this](const ServiceEnvelope &reply) { branchesReplied(reply); }, listFailed);
}

void BankNameViewController::branchesReplied(const ServiceEnvelope &reply)
{
    if (!reply.isSuccess(ServiceEnvelope::Match::Exact)) {
        dismissWithRefusal(reply);
        return;
    }
    // The full reply is kept apart from the shown rows, so a search can narrow the list and an
    // emptied search can restore it.
    m_tempBankArr = BankReplies::branches(reply);
    m_sonBankArr = m_tempBankArr;
    StatusOverlay::dismiss();
    // A successful but empty reply still reloads, after an alert that nothing was found.
    if (m_tempBankArr.isEmpty())
        AlertView::showAlert(QString(), QStringLiteral("暂无查询结果"));
    m_table->reloadData();
}

void BankNameViewController::listFailed(const ServiceError &error)
{
    qCWarning(lcBankPicker).noquote() << "the list cannot be had:" << error.toString();
    StatusOverlay::dismissWithError(kBankListFailure, kErrorSeconds);
}

void BankNameViewController::dismissWithRefusal(const ServiceEnvelope &reply)
{
    if (reply.hasMessage())
        StatusOverlay::dismissWithError(reply.message(), kErrorSeconds);
    else
        StatusOverlay::dismissWithError(kBankListFailure, kErrorSeconds);
}

bool BankNameViewController::shouldChangeCharactersInRange(FormTextField *field, TextRange, const QString &)
{
    // This records whether the field held text before the edit. textDidChange uses it to tell a
    // search emptied by deleting from one that was empty all along.
    m_isDeleteState = !field->text().isEmpty();
    return true;
}

bool BankNameViewController::shouldClear(FormTextField *field)
{
    // The clear button empties the text as an edit would: a search that had text shows every
    // branch again.
    m_isDeleteState = !field->text().isEmpty();
    return true;
}

void BankNameViewController::textDidChange(const QString &searchText)
{
    m_dataSource.clear();
    // Example: typing "工" and then deleting it. The delete sees "工", so m_isDeleteState is true,
    // and the empty text brings back every branch of m_tempBankArr.
    if (m_isDeleteState && searchText.isEmpty()) {
        m_sonBankArr = m_tempBankArr;
        m_table->reloadData();
        return;
    }
    // Text that OperatorCenter rejects leaves m_dataSource empty, so no branch shows. Otherwise
    // branches whose name contains the text, case-sensitively, are kept in reply order.
    if (OperatorCenter::shareInstance()->isCurrentStringAvailable(searchText)) {
        for (const bankCardModel &branch : std::as_const(m_tempBankArr)) {
            if (branch.kid_bank_name.value_or(QString()).contains(searchText, Qt::CaseSensitive))
                m_dataSource.append(branch);
        }
    }
    m_sonBankArr = m_dataSource;
    m_table->reloadData();
}

int BankNameViewController::numberOfRowsInSection(TableView *, int)
{
    // The mode alone decides which list sizes the table.
    return int(m_isSonBank ? m_sonBankArr.size() : m_bankArr.size());
}

TableViewCell *BankNameViewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    auto *cell = new TableViewCell(TableViewCellStyle::Subtitle);
    cell->setObjectName(QStringLiteral("cellIdentifier"));
    cell->textLabel()->setFont(systemFontOfSize(15));
    cell->textLabel()->setText(m_isSonBank ? m_sonBankArr.value(indexPath.row).kid_bank_name.value_or(QString())
                                           : m_bankArr.value(indexPath.row));
    return cell;
}

std::optional<qreal> BankNameViewController::heightForHeaderInSection(TableView *, int)
{
    // Branch mode reserves a header as tall as the search strip; bank mode reserves none.
    return m_isSonBank ? kSearchHeaderHeight : 0;
}

QWidget *BankNameViewController::viewForHeaderInSection(TableView *, int)
{
    if (!m_isSonBank)
        return nullptr;
    // Clear: the search field above shows through it.
    auto *header = new QWidget;
    // Taps pass through the header to the field beneath it.
    header->setAttribute(Qt::WA_TransparentForMouseEvents);
    return header;
}

void BankNameViewController::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    const int row = indexPath.row;
    if (m_isSonBank) {
        // A tap past the current list is ignored and the picker stays.
        if (row >= m_sonBankArr.size())
            return;
        const bankCardModel &branch = m_sonBankArr.at(row);
        if (m_bankNameBlock)
            m_bankNameBlock(branch.kid_bank_name.value_or(QString()), branch.bank_id.value_or(QString()));
    } else {
        if (row >= m_bankArr.size())
            return;
        if (m_bankNameBlock)
            m_bankNameBlock(m_bankArr.at(row), m_bankIdArr.value(row));
    }
    // The picker pops even when no callback is stored.
    backToPreView();
}

void BankNameViewController::mousePressEvent(QMouseEvent *event)
{
    // m_searchBar exists only in branch mode; in bank mode the press goes straight to the base
    // class.
    if (m_searchBar)
        m_searchBar->resignFirstResponder();
    CustomViewController::mousePressEvent(event);
}
