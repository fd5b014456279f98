/*
 * Runs the service-sale dialog. Enter on the code field looks the service up, or opens the service
 * search when the code is empty. Enter on the staff field looks the performer up and then
 * confirms, while F5 or the button confirms from anywhere. m_servico holds the code last looked
 * up, so confirma can tell a freshly typed code from the one shown. A recorded service clears the
 * fields but keeps the last performer for the next line.
 */
#include "frmvendaserv.h"

#include "comandos_venda.h"

#include "ui/campo_valor.h"
#include "ui/componentes.h"
#include "ui/frmbuscafunc.h"
#include "ui/frmbuscaserv.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvex {

frmvendaserv::frmvendaserv(ComandosVenda &comandos, const Banco &banco, QString pastaTrabalho, const Usuario &executor,
                           QWidget *pai)
    : QDialog(pai)
    , m_comandos(comandos)
    , m_banco(banco)
    , m_pastaTrabalho(std::move(pastaTrabalho))
    , m_executor(executor)
{
    setObjectName(QStringLiteral("frmvendaserv"));
    setWindowTitle(QStringLiteral("Venda de serviços"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(QStringLiteral("Venda de serviços")));
    auto *campos = new QFormLayout;
    // Each text field gets this dialog as its event filter, so Enter and F5 reach eventFilter
    // before the field handles them.
    auto campo = [this](const char *nome) {
        auto *c = new QLineEdit;
        c->setObjectName(QString::fromLatin1(nome));
        c->installEventFilter(this);
        return c;
    };
    m_edtcodigo = campo("edtcodigo");
    // At most nine digits, so toInt stays within int range; an empty code is allowed because Enter
    // on it opens the search.
    m_edtcodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), this));
    m_edtdescricao = campo("edtdescricao");
    m_edtdescricao->setMaxLength(40);
    m_edtvalor = new CampoValor(QStringLiteral("edtvalor"));
    // CampoValor is built apart from the lambda, so its filter is installed here by hand.
    m_edtvalor->installEventFilter(this);
    m_edtfuncionario = campo("edtfuncionario");
    m_edtfuncionario->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), this));
    m_lbfuncionario = new QLabel;
    m_lbfuncionario->setObjectName(QStringLiteral("lbfuncionario"));
    auto *executorLinha = new QHBoxLayout;
    executorLinha->addWidget(m_edtfuncionario);
    executorLinha->addWidget(m_lbfuncionario, 1);
    campos->addRow(QStringLiteral("Serviço"), m_edtcodigo);
    campos->addRow(QStringLiteral("Descrição"), m_edtdescricao);
    campos->addRow(QStringLiteral("Valor R$"), m_edtvalor);
    campos->addRow(QStringLiteral("Executado por"), executorLinha);
    layout->addLayout(campos);
    // Enter moves between the fields; F5 or the button records the service.
    auto *gravar = novoBotao(QStringLiteral("F5 - Gravar"));
    auto *voltar = novoBotao(QStringLiteral("ESC - Voltar"));
    connect(gravar, &QPushButton::clicked, this, &frmvendaserv::confirma);
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(gravar);
    botoes->addWidget(voltar);
    layout->addLayout(botoes);
    // Runs once every field exists: it fills the performer given to the constructor and puts the
    // focus on the code.
    limpa();
}

void frmvendaserv::vende(ComandosVenda &comandos, const Banco &banco, const QString &pastaTrabalho,
                         const Usuario &executor, QWidget *pai)
{
    frmvendaserv janela(comandos, banco, pastaTrabalho, executor, pai);
    janela.exec();
}

void frmvendaserv::limpa()
{
    m_servico = 0;
    m_edtcodigo->clear();
    m_edtdescricao->clear();
    m_edtvalor->defineValor(0);
    // A performer code of 0 or less leaves the field empty, so Enter there opens the staff search.
    m_edtfuncionario->setText(m_executor.codigo > 0 ? QString::number(m_executor.codigo) : QString());
    m_lbfuncionario->setText(m_executor.nome);
    m_edtcodigo->setFocus();
}

bool frmvendaserv::leServico()
{
    std::optional<QSqlRecord> servico;
    // On an empty code, the search dialog; otherwise a direct lookup by number. In both cases
    // nullopt means nothing was found or the search was left.
    if (m_edtcodigo->text().isEmpty())
        servico = frmbuscaserv::escolhe(m_banco, m_pastaTrabalho, this);
    else
        servico = m_comandos.servico(m_edtcodigo->text().toInt());
    if (!servico) {
        // Clearing the code here makes confirma look the typed code up again instead of recording
        // the previous service.
        m_servico = 0;
        m_edtcodigo->selectAll();
        return false;
    }
    m_servico = servico->value(QStringLiteral("codigo")).toInt();
    // Writing the code back makes a service picked in the search match m_servico, so confirma's
    // comparison then passes.
    m_edtcodigo->setText(QString::number(m_servico));
    m_edtdescricao->setText(servico->value(QStringLiteral("descricao")).toString());
    m_edtvalor->defineValor(servico->value(QStringLiteral("valor")).toDouble());
    m_edtdescricao->setFocus();
    return true;
}

void frmvendaserv::leExecutor()
{
    std::optional<Usuario> executor;
    if (m_edtfuncionario->text().isEmpty()) {
        if (const auto f = frmbuscafunc::escolhe(m_banco, this))
            executor = Usuario{f->value(QStringLiteral("codigo")).toInt(), f->value(QStringLiteral("nome")).toString()};
    } else {
        executor = m_comandos.funcionario(m_edtfuncionario->text().toInt());
    }
    // A failed lookup keeps the earlier performer and selects the text for retyping.
    if (!executor) {
        m_edtfuncionario->selectAll();
        return;
    }
    m_executor = *executor;
    m_edtfuncionario->setText(QString::number(m_executor.codigo));
    m_lbfuncionario->setText(m_executor.nome);
    // A found performer confirms at once: Enter on the staff field ends the line.
    confirma();
}

void frmvendaserv::confirma()
{
    // A code typed over the service shown and never looked up: the service is read first.
    if (!m_edtcodigo->text().isEmpty() && m_edtcodigo->text().toInt() != m_servico) {
        // Example: service 12 is shown and the operator types 15 and presses F5. Since 15 differs
        // from 12, service 15 is loaded into the fields and nothing is recorded until the next
        // confirmation.
        leServico();
        return;
    }
    // The fields are recorded as they stand, so an edited description or value replaces the
    // looked-up one. On refusal the fields stay for correction.
    if (m_comandos.vendeServico(m_servico, m_edtdescricao->text(), m_edtvalor->valor(), m_executor))
        limpa();
}

bool frmvendaserv::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    const int k = static_cast<QKeyEvent *>(evento)->key();
    if (k == Qt::Key_F5) {
        confirma();
        return true;
    }
    // Keys other than F5 and Enter keep their normal handling.
    if (k != Qt::Key_Return && k != Qt::Key_Enter)
        return QDialog::eventFilter(objeto, evento);
    if (objeto == m_edtcodigo) {
        leServico();
    } else if (objeto == m_edtfuncionario) {
        leExecutor();
    } else {
        // On the description and value fields, Enter moves to the next field like Tab.
        focusNextChild();
    }
    // Enter is consumed here, so it does not also press one of the dialog's buttons.
    return true;
}

} // namespace orvex
