#pragma once

#include "alertas_cliente.h"
#include "buscas.h"
#include "componentes.h"
#include "dialogo_busca.h"

class QPlainTextEdit;
class QTimer;

namespace orvex {

class Terminal;

// The customer search ("Pesquisa no Cadastro de Clientes"), wherever a
// customer is chosen. Typing positions on the first name that begins with
// the text; when none does, the list narrows to the records holding every
// typed word in their names, city, district, contact, reference, phone or
// address. F7, F8 and F9 order by code, name or CPF / CNPJ; F12 empties the
// search; F10 opens the filter window and F11 drops its filter. Under the
// grid, the current record's details and observation text. Enter chooses the
// record and, when it is marked for an alert, shows the customer alert; Esc
// chooses nothing. The grid's layout is kept in "gridbuscacliox.cnf" of the
// working folder.
//
//     if (auto c = frmbuscacli::escolhe(terminal, observacao, venda.codigoCliente(), {}, this))
//         venda.defineCliente(*c);   // the whole `cliente` row
class frmbuscacli final : public DialogoBusca
{
    Q_OBJECT

public:
    // Opens on the record `codigo_cliente_selecionado` (below 1: code 1),
    // the list narrowed by `filtro`; `observacao` reads a customer's observation file.
    frmbuscacli(Terminal &terminal, ObservacaoCliente observacao, int codigo_cliente_selecionado = 0,
                const FiltroClientes &filtro = {}, QWidget *pai = nullptr);

    // Shows the search modally; the chosen customer's whole row, or nothing
    // when it was left with Esc or "ESC - Voltar".
    static std::optional<QSqlRecord> escolhe(Terminal &terminal, ObservacaoCliente observacao,
                                             int codigo_cliente_selecionado = 0, const FiltroClientes &filtro = {},
                                             QWidget *pai = nullptr);

    std::optional<QSqlRecord> cliente() const { return m_escolhido; }

    void accept() override;
    void reject() override;

protected:
    void textoMudou(const QString &texto) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void avisaErro();
    void filtragem();
    void filtra(const FiltroClientes &filtro);
    void navega();
    void mostraDetalhes();
    void mostraObservacao();

    Terminal &m_terminal;
    ObservacaoCliente m_observacao;
    BuscaClientes m_lista;
    CamposDeLeitura m_detalhes;
    QPlainTextEdit *m_memo;
    QTimer *m_esperaObservacao;
    qlonglong m_codigoMostrado = -1; // the record the details show; -1 for none
    std::optional<QSqlRecord> m_escolhido;
};

} // namespace orvex
