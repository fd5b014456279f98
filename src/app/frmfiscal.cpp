/*
 * Builds the utilities menu as a two-column grid of buttons taken from the command table. Each
 * button is named "bt" plus its key, so a typed letter and a click both end in executa. executa
 * first asks UtilitariosVenda whether the key may run, then calls the matching port in
 * AcoesUtilitarios; an empty port shows the not-available alert instead. Commands that finish
 * their work close the menu with accept, and J records a closed shift so that mostra can report
 * it. The TEF button sits outside the table and answers only to a click.
 */
#include "frmfiscal.h"

#include "data/interacao.h"
#include "print/terminal.h"
#include "sale/venda_em_curso.h"
#include "ui/componentes.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

// The buttons in the order shown, each with its key.
struct Comando {
    char tecla;
    const char *texto;
};
// The table order is the grid order: entry i lands at row i / 2, column i % 2. Each key also names
// its button ("btF", "bt1"), which botao looks up. A key with no entry here falls through in
// keyPressEvent.
constexpr Comando comandos[] = {{'F', "F - Recebimento de títulos"},
                                {'J', "J - Resumo e troca de operador"},
                                {'L', "L - Controle de convenio"},
                                {'1', "1 - Inventário"},
                                {'N', "N - Turnos fechados"},
                                {'D', "D - Lançar perdas"},
                                {'P', "P - Carregar OS"},
                                {'O', "O - Lançar para OS"},
                                {'Q', "Q - Lançar adiantamento em OS"},
                                {'S', "S - Gerenciador de NFCe emitida"},
                                {'G', "G - Criar promoções"},
                                {'E', "E - Entregas"},
                                {'C', "C - Lista de Compras"}};

} // namespace

frmfiscal::frmfiscal(Terminal &terminal, VendaEmCurso &venda, AcoesUtilitarios acoes, QWidget *pai)
    : QDialog(pai)
    , m_terminal(terminal)
    , m_venda(venda)
    , m_acoes(std::move(acoes))
    , m_utilitarios(terminal, venda)
{
    setObjectName(QStringLiteral("frmfiscal"));
    setWindowTitle(QStringLiteral("Utilitários diversos"));
    auto *grade = new QGridLayout;
    int i = 0;
    for (const Comando &c : comandos) {
        // The name is "bt" plus the key, e.g. "btL", so botao can find the button from a typed
        // letter.
        auto *b = novoBotao(QString::fromUtf8(c.texto), QStringLiteral("bt%1").arg(QChar::fromLatin1(c.tecla)).toLatin1().constData());
        const QChar tecla = QChar::fromLatin1(c.tecla);
        connect(b, &QPushButton::clicked, this, [this, tecla] { executa(tecla); });
        // The thirteen entries fill rows 0 to 6. C, at i = 12, takes row 6, column 0, and i ends
        // at 13 for the TEF button.
        grade->addWidget(b, i / 2, i % 2);
        ++i;
    }
    // The TEF administrative function has no key, and only a TEF terminal offers it.
    m_tef = novoBotao(QStringLiteral("T - Administrativo TEF PAY GO"), "btT");
    // Disabled unless the terminal's paygotef setting is true. The button exists either way, so
    // botao('T') always finds it.
    m_tef->setEnabled(m_terminal.path().booleano(QStringLiteral("paygotef")));
    connect(m_tef, &QPushButton::clicked, this, [this] {
        if (m_acoes.administrativoTef)
            m_acoes.administrativoTef();
        else
            indisponivel();
    });
    // With i at 13, the TEF button takes row 6, column 1, beside C.
    grade->addWidget(m_tef, i / 2, i % 2);
    auto *voltar = novoBotao(QStringLiteral("ESC - Voltar"), "btvoltar");
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(QStringLiteral("Utilitários diversos")));
    layout->addLayout(grade);
    layout->addWidget(voltar);
}

// The result of exec is ignored: the caller needs to know only whether J closed the shift.
bool frmfiscal::mostra(Terminal &terminal, VendaEmCurso &venda, AcoesUtilitarios acoes, QWidget *pai)
{
    frmfiscal menu(terminal, venda, std::move(acoes), pai);
    menu.exec();
    return menu.turnoEncerrado();
}

QPushButton *frmfiscal::botao(QChar tecla) const
{
    // The key is uppercased, so 'f' and 'F' both find btF. A key with no button gives null.
    return findChild<QPushButton *>(QStringLiteral("bt") + tecla.toUpper());
}

void frmfiscal::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    const QString texto = evento->text().toUpper();
    // A single character with a button runs its command. T is left out: through executa it would
    // reach the default branch and show the not-available alert, while the TEF action is wired
    // only to its button.
    if (texto.size() == 1 && texto != u"T" && botao(texto.at(0))) {
        executa(texto.at(0));
        return;
    }
    // Every other key gets QDialog's own handling.
    QDialog::keyPressEvent(evento);
}

void frmfiscal::indisponivel()
{
    m_terminal.interacao().alerta(QStringLiteral("Operação ainda não disponível neste terminal."));
}

void frmfiscal::executa(QChar tecla)
{
    // Runs the window's port, or says it is not there yet; true when it ran.
    auto porta = [this](const std::function<void()> &acao) {
        if (!acao) {
            indisponivel();
            return false;
        }
        acao();
        return true;
    };
    // The guard runs first for every key. When libera refuses, nothing runs and the menu stays
    // open.
    if (!m_utilitarios.libera(tecla))
        return;
    switch (tecla.toLatin1()) {
    case 'F':
        // F and N run their windows and leave the menu open afterwards.
        porta(m_acoes.recebimento);
        return;
    case 'J':
        if (!m_acoes.resumoTurno) {
            indisponivel();
            return;
        }
        // Only a true return marks the shift closed and closes the menu; false leaves the menu
        // open for another choice.
        if (m_acoes.resumoTurno()) {
            m_turnoEncerrado = true;
            accept();
        }
        return;
    case 'L':
        // L and S close the menu only when their port exists and has run.
        if (porta(m_acoes.convenio))
            accept();
        return;
    case '1':
        // Inventory starts by asking UtilitariosVenda for a movement; with none, nothing else
        // happens. With a movement but no inventario port, the alert shows and the menu stays
        // open.
        if (const auto movimento = m_utilitarios.iniciaInventario()) {
            if (!m_acoes.inventario) {
                indisponivel();
                return;
            }
            m_acoes.inventario(*movimento);
            accept();
        }
        return;
    case 'N':
        porta(m_acoes.turnosFechados);
        return;
    case 'D':
        // UtilitariosVenda does D's work itself. The menu closes only when it reports success.
        if (m_utilitarios.lancaPerdas())
            accept();
        return;
    case 'P':
    case 'O':
        indisponivel();
        return;
    case 'S':
        if (porta(m_acoes.gerenciadorNfce))
            accept();
        return;
    default: // Q, G, E, C: windows of later parts
        indisponivel();
        return;
    }
}

} // namespace orvex
