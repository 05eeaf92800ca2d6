#pragma once

#include "account/memberrecords.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/tableview.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QVNavigationBar;
class ServiceEnvelope;
struct ServiceError;

// The bank picker of the bank card form, in two modes: the service's banks, or (isSonBank) the
// branches of one bank in one city with a search field over them. A tapped row is handed back
// through the callback (bank: its name and number; branch: its name and id) and the picker pops.
// Nothing is handed back when the member goes back with the bar.
//
// Object names for tests: "table", "searchBar" (branch mode).
class BankNameViewController final : public CustomViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate,
                                     public FormTextFieldDelegate
{
    Q_OBJECT

public:
    using BankNameBlock = std::function<void(const QString &name, const QString &number)>;

    explicit BankNameViewController(QWidget *parent = nullptr);
    ~BankNameViewController() override;

    // Set by the presenter before the view loads.
    bool isSonBank() const { return m_isSonBank; }
    void setIsSonBank(bool sonBank) { m_isSonBank = sonBank; }
    QString bankNum() const { return m_bankNum; }
    void setBankNum(const QString &bankNum) { m_bankNum = bankNum; }
    QString bankName() const { return m_bankName; }
    void setBankName(const QString &bankName) { m_bankName = bankName; }
    QString province() const { return m_province; }
    void setProvince(const QString &province) { m_province = province; }
    QString city() const { return m_city; }
    void setCity(const QString &city) { m_city = city; }
    // Stores the hand-back; an empty one keeps the one stored before.
    void getBankName(BankNameBlock block);

    // What the list holds now.
    QStringList bankArr() const { return m_bankArr; }
    QStringList bankIdArr() const { return m_bankIdArr; }
    const QList<bankCardModel> &sonBankArr() const { return m_sonBankArr; }
    const QList<bankCardModel> &tempBankArr() const { return m_tempBankArr; }
    bool isDeleteState() const { return m_isDeleteState; }

    void viewDidLoad() override;

    void getBankNameData();
    void getSonBankName();

    // The search field: the state before each edit, the filter after it.
    bool shouldChangeCharactersInRange(FormTextField *field, TextRange range, const QString &replacement) override;
    bool shouldClear(FormTextField *field) override;
    void textDidChange(const QString &searchText);

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    std::optional<qreal> heightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *viewForHeaderInSection(TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    // A touch on the screen outside the list takes the keyboard away from the search field.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void buildTable();
    void buildSearchBar();
    void banksReplied(const ServiceEnvelope &reply);
    void branchesReplied(const ServiceEnvelope &reply);
    static void listFailed(const ServiceError &error);
    // A refusal's message, or the network text when the reply has none to show.
    static void dismissWithRefusal(const ServiceEnvelope &reply);

    bool m_isSonBank = false;
    BankNameBlock m_bankNameBlock;
    QString m_bankNum;
    QString m_bankName;
    QString m_province;
    QString m_city;
    QStringList m_bankArr;
    QStringList m_bankIdArr;
    bool m_bankListLoaded = false;
    QList<bankCardModel> m_tempBankArr;
    QList<bankCardModel> m_sonBankArr;
    QList<bankCardModel> m_dataSource;
    bool m_isDeleteState = false;
    FormTextField *m_searchBar = nullptr;
    TableView *m_table = nullptr;
    QVNavigationBar *m_navigationBar = nullptr;
};
