#pragma once

#include "linhas_venda.h"
#include "pagamentos.h"

#include "data/interacao.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

namespace orvex {

class Banco;
class Terminal;
class Transacao;

// Who the sale in progress is for and who sells it (the private `vendacab` row).
struct CabecalhoVenda {
    int cliente = 0;
    QString nomeCliente;
    int atendente = 0;
    QString nomeAtendente;
    int vendedor = 0;
    QString nomeVendedor;
    QString id[4];
    // The customer's service fee (`terminal_*_servico`), charged on payment.
    int codigoServico = 0;
    QString descricaoServico;
    double valorServico = 0;
    // Home delivery (`Venda_Tele_entrega`) and when it is programmed.
    bool teleEntrega = false;
    QDate dataEntrega;
    QTime horaEntrega;
    double frete = 0;
    // Where the goods go, when not to the customer's own address.
    QString enderecoEntrega, bairroEntrega, cidadeEntrega, obsEntrega;
    // Marks the closing of this sale: written into the sale head in the
    // closing's own transaction, it tells a closed sale from one to close.
    QString fechamento;
    // The NFC-e number reserved for the sale's card payments ("NFCe-" + it is
    // their document), 0 when none was; kept until the sale is closed.
    int nfceReservada = 0;

    // What a new sale starts with: the same attendant and seller, nothing else.
    void novaVenda();
};

// The service a customer is charged on every sale (`servico_cobrar_taxa`
// with a service code); none clears the sale's fee.
struct ServicoCliente {
    int codigo = 0;
    QString descricao;
    double valor = 0;
};
ServicoCliente servico_do_cliente(const Banco &loja, const QSqlRecord &cliente);
void aplica_servico(CabecalhoVenda &cabecalho, const ServicoCliente &servico);

// The sale in progress, kept in the terminal's private database so that it
// survives a restart: its header, its lines, its payments and the
// instalments being built, and their totals. It is the only writer of
// `vendacab`, `venda`, `venda1` and `venda2`: each change is one local
// transaction, then `mudou()`. Reading never writes.
class VendaEmCurso : public QObject
{
    Q_OBJECT
public:
    explicit VendaEmCurso(Terminal &terminal, QObject *parent = nullptr);

    // The header, as last read or written.
    const CabecalhoVenda &cabecalho() const { return m_cabecalho; }
    bool defineCabecalho(const CabecalhoVenda &cabecalho, QString *erro = nullptr);
    // The header as stored; after a restart a customer that no longer exists
    // in the shop is dropped and a name is read again from the register. The
    // operator of this run, when given, is its attendant (and its seller when
    // it names none).
    void restaura(const std::optional<Usuario> &operador = std::nullopt);

    // The lines, in the order they were entered.
    QList<LinhaVenda> linhas() const;
    std::optional<LinhaVenda> linha(qlonglong id) const;
    int quantidadeLinhas() const;
    // Appends the line (id 0) or rewrites it; the id of the written row.
    std::optional<qlonglong> gravaLinha(const LinhaVenda &linha, QString *erro = nullptr);
    bool apagaLinha(qlonglong id, QString *erro = nullptr);
    // The lines without a product, dropped before finishing.
    bool apagaSemProduto(QString *erro = nullptr);
    // A surcharge given as a higher total raises the last line: the raise
    // becomes a new unit value of three decimals under the line's own
    // discount, so the line's net stays what a reader derives from it.
    // Returns what the line's gross and net actually took.
    struct Acrescimo {
        double bruto = 0, liquido = 0;
    };
    std::optional<Acrescimo> acresceUltimaLinha(double acrescimo, QString *erro = nullptr);

    // soma: the totals of the lines.
    TotaisVenda totais() const;
    double total_sem_devolucao() const;
    double total_original() const;
    int os_carregada() const;
    double totalLinhas() const; // net total of the lines that are not returns

    // The payments and instalments of the operation in progress.
    QList<LinhaPagamento> pagamentos(QString *erro = nullptr) const;
    std::optional<qlonglong> gravaPagamento(const LinhaPagamento &pagamento, QString *erro = nullptr);
    // Appends the instalments as payments, and keeps them as the plan built (`venda2`), all or none.
    bool gravaParcelas(const QList<Parcela> &parcelas, const QList<LinhaPagamento> &pagamentos,
                       QString *erro = nullptr);
    double somaPagamentos() const; // "select sum(valor) total from venda1", 0 when empty
    bool limpaPagamentos(QString *erro = nullptr);
    // Before closing: every row keeps its whole value again, then the change
    // is taken from the row paid with the change method. Without such a row
    // the change comes off the last row whose value covers it.
    bool deduzTroco(double troco, const QString &formaTroco, QString *erro = nullptr);

    // Clearing the sale: the lines and payments go, the header keeps its
    // attendant and seller.
    bool limpa(QString *erro = nullptr);
    // limpa_venda: the lines, payments and instalments emptied, the header kept.
    bool limpa_venda(QString *erro = nullptr);

    // The NFC-e number reserved for this sale: drawn from the NFC-e counter
    // the first time and kept with the sale in progress, so a restart keeps it.
    std::optional<int> reservaNfce(QString *erro = nullptr);

    // The closing's mark, written before the numbers are drawn.
    bool marcaFechamento(QString *erro = nullptr);
    // The sale already stored under the closing's mark, if any.
    std::optional<qlonglong> vendaGravada() const;
    // Once the sale is in the shared database: the work tables emptied and a
    // new sale in progress, in one transaction. On failure nothing changes,
    // so the closing mark still names the recorded sale and it is never
    // recorded twice.
    bool encerra(QString *erro = nullptr);
    // At start-up: a sale in progress whose closing already reached the
    // shared database (the terminal stopped before emptying its work tables)
    // is emptied now instead of being closed again. The sale's number when it was.
    std::optional<qlonglong> concluiGravada();

signals:
    void mudou();

private:
    static void gravaCabecalho(Transacao &t, const CabecalhoVenda &cabecalho);
    bool altera(const std::function<void(Transacao &)> &mudanca, QString *erro,
                const std::optional<CabecalhoVenda> &cabecalho = std::nullopt);
    std::optional<qlonglong> gravaLinhaDe(const QString &tabela, qlonglong id, const Valores &valores, QString *erro);
    void refazValesDeTitulos(Transacao &t) const;

    Terminal &m_terminal;
    const Banco &m_local;
    const Banco &m_loja;
    CabecalhoVenda m_cabecalho;
};

} // namespace orvex
