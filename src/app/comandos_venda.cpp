/*
 * Runs the commands the operator starts from the sale screen against the sale in progress. Each
 * method checks a permission or configuration flag on the terminal, reads the database through the
 * terminal's bank, and then either rewrites the sale header or opens a window of JanelasVenda. The
 * header is always copied, changed and written back whole through defineCabecalho, so any refusal
 * by VendaEmCurso becomes an alert. Choosing a customer also keeps the customer's record for the
 * fiscal document, shows the birthday notice and refreshes the open receivables total. That total
 * is cached per customer code in m_vencimentos and m_vencimentosDe, and is re-read whenever the
 * header's customer differs from the one it was read for.
 */
#include "comandos_venda.h"

#include "entrada_item.h"

#include "data/banco.h"
#include "data/catalogo.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/impressao.h"
#include "print/terminal.h"
#include "sale/linhas_venda.h"

namespace orvex {

namespace {

// Shared refusal texts: the first follows a failed permission check, the second blocks suprimento
// and recebimento while the terminal runs with OX_prevenda.
const QString naoAutorizado = QStringLiteral("Usuário não autorizado a efetuar a operação !");
const QString naoHabilitado = QStringLiteral("O Orvex não está habilitado para essa operação !");

// The birthday in the year given; 29 February falls on the 28th in other years.
QDate aniversarioEm(const QDate &nascimento, int ano)
{
    // QDate rejects a day its month lacks that year: born 2000-02-29 and ano 2023 gives an invalid
    // (2023, 2, 29), so the date becomes 2023-02-28.
    const QDate d(ano, nascimento.month(), nascimento.day());
    return d.isValid() ? d : QDate(ano, nascimento.month(), 28);
}

} // namespace

// Rule 5 answers before the birth date is checked, so it shows even without a valid date; rules
// outside 1..5 and an invalid date give no notice. Example: regra 2, born 1990-03-10, hoje
// 2024-03-05: proximo is 2024-03-10, not today and not past, and 03-10 is on or before 03-11 (hoje
// + 6), so the 'próximo' text comes back.
QString aviso_aniversario(int regra, const QDate &nascimento, const QDate &hoje)
{
    static const QString ehHoje = QStringLiteral("O Aniversário do cliente é hoje!");
    if (regra == 5)
        return QStringLiteral("Alerta de Aniversário Sempre!");
    if (regra < 1 || regra > 5 || !nascimento.isValid())
        return {};
    QDate proximo = aniversarioEm(nascimento, hoje.year());
    if (proximo == hoje)
        return ehHoje;
    if (regra == 1)
        return {};
    // A birthday already gone this year moves to next year's, so late December looks ahead into
    // January: hoje 2024-12-28, born 01-03, regra 2 gives 2025-01-03, which equals hoje + 6 and so
    // is inside.
    if (proximo < hoje)
        proximo = aniversarioEm(nascimento, hoje.year() + 1);
    // Only rules 2, 3 and 4 reach this line. The horizon's last day counts: regra 2 accepts up to
    // hoje + 6 inclusive, 3 up to + 14 and 4 up to + 30.
    const int horizonte = regra == 2 ? 6 : regra == 3 ? 14 : 30;
    return proximo <= hoje.addDays(horizonte) ? QStringLiteral("Aniversário do Cliente está próximo") : QString();
}

ComandosVenda::ComandosVenda(Terminal &terminal, ExtrasComandos extras)
    : m_terminal(terminal)
    , m_extras(extras)
{
}

// Any positive customer code in the header wins; zero or a negative code falls back to the
// terminal consumer's code.
int ComandosVenda::clienteFinalizar() const
{
    return m_extras.venda.cabecalho().cliente > 0 ? m_extras.venda.cabecalho().cliente : m_terminal.consumidor().codigo;
}

// On refusal, VendaEmCurso fills erro and the reason is shown here, so callers that ignore the
// result still tell the operator.
bool ComandosVenda::defineCabecalho(const CabecalhoVenda &cabecalho)
{
    QString erro;
    if (m_extras.venda.defineCabecalho(cabecalho, &erro))
        return true;
    m_terminal.interacao().alerta(erro);
    return false;
}

// Beep first, then the message.
void ComandosVenda::recusa(const QString &mensagem)
{
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(mensagem);
}

// Typed text goes through acha_cliente, and a miss is refused with a beep. Empty text opens the
// customer search positioned on the current customer, and a cancelled search returns false without
// a message. Once a customer is found the method returns true, whatever defineCabecalho answers.
bool ComandosVenda::selecionacliente(const QString &texto)
{
    const Banco &loja = m_terminal.dm().banco();
    Catalogo catalogo(loja, m_terminal.relogio());
    std::optional<QSqlRecord> cliente;
    if (!texto.trimmed().isEmpty()) {
        cliente = catalogo.acha_cliente(texto.trimmed());
        if (!cliente) {
            recusa(QStringLiteral("O cliente solicitado não foi encontrado !"));
            return false;
        }
    } else if (const auto codigo = m_extras.janelas.pesquisaCliente(m_extras.venda.cabecalho().cliente)) {
        cliente = catalogo.clientePorCodigo(*codigo);
    }
    if (!cliente)
        return false;

    // The full record is kept in m_clienteNota for the fiscal document before the header is
    // written.
    mostraAniversario(*cliente);
    m_clienteNota = *cliente;
    CabecalhoVenda c = m_extras.venda.cabecalho();
    c.cliente = cliente->value(QStringLiteral("codigo")).toInt();
    c.nomeCliente = cliente->value(QStringLiteral("nome")).toString();

    // The customer's representative sells to them.
    const int representante = cliente->value(QStringLiteral("codigo_representante")).toInt();
    // Without a representative, the seller already on the header stays. When the staff lookup
    // finds no name, the customer's nome_representante column supplies it.
    if (representante > 0) {
        c.vendedor = representante;
        const auto f = funcionario(representante);
        c.nomeVendedor = f ? f->nome : cliente->value(QStringLiteral("nome_representante")).toString();
    }

    // A customer may be charged a service on every sale (delivery, a fee).
    aplica_servico(c, servico_do_cliente(loja, *cliente));
    defineCabecalho(c);
    // atualizaVencimentos reads the customer now in the header, so it has to run after
    // defineCabecalho.
    atualizaVencimentos();
    return true;
}

double ComandosVenda::vencimentos()
{
    // The customer may have changed without a command (a card scanned into the product field).
    if (m_vencimentosDe != m_extras.venda.cabecalho().cliente)
        atualizaVencimentos();
    return m_vencimentos;
}

void ComandosVenda::atualizaVencimentos()
{
    // m_vencimentosDe is set before the early return, so a sale without a customer caches a zero
    // total and queries nothing until the code changes.
    m_vencimentos = 0;
    m_vencimentosDe = m_extras.venda.cabecalho().cliente;
    if (m_extras.venda.cabecalho().cliente <= 0)
        return;
    // Sums the customer's cr rows that are neither settled nor cancelled; IS NOT TRUE also counts
    // rows whose flags are NULL, and COALESCE turns no rows into 0.
    auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT COALESCE(SUM(valor), 0) FROM cr WHERE codigo = ? "
                                                     "AND baixado IS NOT TRUE AND anulado IS NOT TRUE"),
                                       {m_extras.venda.cabecalho().cliente});
    // A failed query leaves the total at zero; a found sum is rounded to two decimals with ABNT
    // rounding.
    if (q && q->next())
        m_vencimentos = arredonda_abnt(q->value(0).toDouble(), 2);
}

void ComandosVenda::mostraAniversario(const QSqlRecord &cliente)
{
    // Uses the terminal's alerta_aniver rule and clock. The window opens only when
    // aviso_aniversario returns text, so a missing or unreadable dtnascim shows a notice only
    // under rule 5.
    const QDate nascimento = cliente.value(QStringLiteral("dtnascim")).toDate();
    const QString texto =
        aviso_aniversario(m_terminal.path().inteiro(QStringLiteral("alerta_aniver")), nascimento, m_terminal.relogio().hoje());
    if (!texto.isEmpty())
        m_extras.janelas.aniversario({cliente.value(QStringLiteral("codigo")).toInt(),
                                   cliente.value(QStringLiteral("nome")).toString(), nascimento, texto});
}

bool ComandosVenda::escolheVendedor()
{
    // A cancelled staff search returns false without touching the header.
    const auto f = m_extras.janelas.pesquisaFuncionario();
    if (!f)
        return false;
    CabecalhoVenda c = m_extras.venda.cabecalho();
    c.vendedor = f->codigo;
    c.nomeVendedor = f->nome;
    return defineCabecalho(c);
}

std::optional<Usuario> ComandosVenda::funcionario(int codigo) const
{
    // Only the name is looked up; a code with no name in the database gives no user.
    const auto nome = nome_funcionario(m_terminal.dm().banco(), codigo);
    if (!nome)
        return std::nullopt;
    return Usuario{codigo, *nome};
}

bool ComandosVenda::apagaSemProduto()
{
    // The sale reports its own reason for a refusal; it is shown here and the callers that check
    // the result stop.
    QString erro;
    if (m_extras.venda.apagaSemProduto(&erro))
        return true;
    m_terminal.interacao().alerta(erro);
    return false;
}

void ComandosVenda::finaliza(const QString &textoProduto)
{
    VendaEmCurso &venda = m_extras.venda;
    CabecalhoVenda c = venda.cabecalho();
    // Customer codes below 2 are refused for delivery. The customer search opens and the finish
    // ends here, so the operator presses F5 again after choosing.
    if (c.teleEntrega) {
        if (c.cliente < 2) {
            m_terminal.interacao().alerta(QStringLiteral("Necessário selecionar um cliente para Venda com Tele Entrega"));
            selecionacliente({});
            return;
        }
        // Every part of the address must hold something, on either engine.
        QString completo = QStringLiteral("SELECT codigo FROM cliente WHERE codigo = ?");
        // One condition per column lets a single query prove all seven are filled. No row back
        // means at least one is NULL, empty or only spaces.
        for (const char *campo : {"cnpj", "numero", "endereco", "bairro", "cep", "cidade", "uf"})
            completo += QStringLiteral(" AND TRIM(COALESCE(%1, '')) <> ''").arg(QLatin1String(campo));
        auto q = m_terminal.dm().banco().consulta(completo, {c.cliente});
        if (!q || !q->next()) {
            m_terminal.interacao().alerta(QStringLiteral("Cliente selecionado não possui todas informações necessárias para tele-entrega"),
                                   0, QStringLiteral("Necessario: CPF/CNPJ e todas informações de endereço"));
            selecionacliente({});
            return;
        }
        // A missing delivery date or time defaults to now. The header is written only when the
        // operator confirms the window; a cancel lets the finish go on with the old values.
        const QDateTime agora = m_terminal.relogio().agora();
        ProgramacaoEntrega entrega{c.dataEntrega.isValid() ? c.dataEntrega : agora.date(),
                                   c.horaEntrega.isValid() ? c.horaEntrega : agora.time(), c.frete};
        if (m_extras.janelas.programaEntrega(entrega)) {
            c.dataEntrega = entrega.data;
            c.horaEntrega = entrega.hora;
            c.frete = entrega.frete;
            defineCabecalho(c);
        }
    }

    // apagaSemProduto runs before the line count and totals are read, so they reflect the sale
    // after it; its refusal stops the finish.
    if (!apagaSemProduto())
        return;
    const int osCarregada = venda.os_carregada();

    // A refusal also resets the pending entry line, not just alerts.
    if (!m_terminal.permissoes().autorizado(238)) {
        m_terminal.interacao().alerta(naoAutorizado);
        m_extras.entrada.novoprod();
        return;
    }

    const TotaisVenda totais = venda.totais();
    const bool temLinhas = venda.quantidadeLinhas() > 0;
    const double semDevolucao = venda.total_sem_devolucao();
    // Lines with a positive total apart from returns go to the completion window. Lines whose
    // total without returns is exactly 0 but still leave something to pay go to the returns
    // window. Anything else, including an empty sale, is refused and the entry reset.
    if (temLinhas && semDevolucao > 0) {
        bool liberada = true;
        // The minimum check is skipped when OX_Nao_Controlar_Limite_vl_minimo is set. Otherwise a
        // net below the minimum needs both a yes in the list dialog and permission 241; the &&
        // asks the permission only after a yes.
        if (!m_terminal.path().booleano(QStringLiteral("OX_Nao_Controlar_Limite_vl_minimo")) &&
            totais.minimo > totais.liquido) {
            const double original = venda.total_original();
            // Example: original 100.00, minimo 90.00, liquido 85.00: the list shows a granted
            // discount of 15.00 against a maximum discount of 10.00.
            const QStringList texto{
                {},
                {},
                QStringLiteral("   Este movimento está definido com valores abaixo do mínimo permitido."),
                QStringLiteral("   Observe as informações abaixo para confirmar ou cancelar."),
                {},
                {},
                {},
                QStringLiteral("         Valor original     -> R$ ") + formata_valor(original),
                QStringLiteral("         Mínimo             -> R$ ") + formata_valor(totais.minimo),
                QStringLiteral("         Líquido            -> R$ ") + formata_valor(totais.liquido),
                QStringLiteral("         Desconto concedido -> R$ ") + formata_valor(original - totais.liquido),
                QStringLiteral("         Desconto máximo    -> R$ ") + formata_valor(original - totais.minimo)};
            liberada = m_terminal.interacao().alertaLista(QStringLiteral("Valor abaixo do mínimo, liberar venda ?"), {}, texto,
                                                    true, 1) &&
                       m_terminal.permissoes().autorizado(241);
        }
        if (liberada) {
            PedidoFechamento pedido;
            // Under OX_prevenda, the product field's text travels as the pre-sale identification.
            if (m_terminal.path().booleano(QStringLiteral("OX_prevenda")))
                pedido.identificacao = textoProduto;
            pedido.tipoOperacao = osCarregada > 0 ? ModoOperacao::FechamentoOS : ModoOperacao::Venda;
            // The amount handed to the window is the gross total plus the header's freight;
            // discount and returns travel separately.
            pedido.valorOperacao = totais.bruto + c.frete;
            pedido.desconto = totais.desconto;
            pedido.devolucoes = totais.devolucao;
            m_extras.janelas.fechamento(pedido, *this);
        } else {
            recusa(QStringLiteral("A venda não foi realizada !"));
        }
    } else if (temLinhas && semDevolucao == 0 && totais.aPagar() != 0) {
        m_extras.janelas.devolucao();
    } else {
        m_terminal.interacao().alerta(QStringLiteral("Não foi selecionado produto para venda !"));
        m_extras.entrada.novoprod();
    }
}

bool ComandosVenda::repeteVenda(const QString &textoProduto)
{
    // Text typed in the product field replaces the first identification. With neither a typed nor
    // a kept identification, nothing is queried.
    CabecalhoVenda c = m_extras.venda.cabecalho();
    if (!textoProduto.trimmed().isEmpty())
        c.id[0] = textoProduto.trimmed();
    if (c.id[0].isEmpty())
        return false;
    // The sale's identification is kept with it in cupom9; the latest one counts.
    const Banco &loja = m_terminal.dm().banco();
    auto q = loja.consulta(QStringLiteral("SELECT c.numero, c.codigo, c.vendedor, i.id1, i.id2, i.id3, i.id4 "
                                          "FROM cupom9 i JOIN cupom c ON c.numero = i.numero "
                                          "WHERE i.id1 = ? ORDER BY c.numero DESC LIMIT 1"),
                           {c.id[0]});
    // When no earlier sale carries this identification, the header is still written with the typed
    // identification, and the method returns false.
    if (!q || !q->next()) {
        defineCabecalho(c);
        return false;
    }
    const int numero = q->value(0).toInt();
    // Codes come from the old sale, but names from current records; a customer or seller no longer
    // found keeps the code with an empty name.
    c.cliente = q->value(1).toInt();
    const auto cliente = Catalogo(loja, m_terminal.relogio()).clientePorCodigo(c.cliente);
    c.nomeCliente = cliente ? cliente->value(QStringLiteral("nome")).toString() : QString();
    c.vendedor = q->value(2).toInt();
    const auto vendedor = funcionario(c.vendedor);
    c.nomeVendedor = vendedor ? vendedor->nome : QString();
    // Columns 3 to 6 of the query are id1..id4, copied into c.id[0..3].
    for (int i = 0; i < 4; ++i)
        c.id[i] = q->value(3 + i).toString();
    // A refused header stops the method before any line is repeated.
    if (!defineCabecalho(c))
        return false;
    atualizaVencimentos();

    // Read whole first: each line looks its product up on the same connection.
    const auto itens = loja.registros(QStringLiteral("SELECT codigo, qtde, valor, desconto FROM cupom1 WHERE numero = ? "
                                                     "ORDER BY item"),
                                      {numero});
    // A failed read gives an empty list: the header stays and true is still returned. repete
    // returns false for a product no longer in the catalogue, and the loop goes on to the next
    // line.
    for (const QSqlRecord &i : itens.value_or(QList<QSqlRecord>()))
        m_extras.entrada.repete(i.value(0).toInt(), i.value(1).toDouble(), i.value(2).toDouble(), i.value(3).toDouble());
    return true;
}

std::optional<QSqlRecord> ComandosVenda::servico(int codigo) const
{
    // Returns the record with codigo, descricao and valor. A miss beeps and alerts here, so
    // callers only need to stop.
    auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT codigo, descricao, valor FROM servicos WHERE codigo = ?"),
                                       {codigo});
    if (!q || !q->next()) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("O cadastro solicitado não foi encontrado !"));
        return std::nullopt;
    }
    return q->record();
}

bool ComandosVenda::vendeServico(int codigo, const QString &descricao, double valor, const Usuario &executor)
{
    // Builds a one-unit service line in which every price field holds the value rounded to two
    // decimals. The attendant comes from the session, but the seller is the executor passed in,
    // not the header's seller.
    if (codigo <= 0) {
        recusa(QStringLiteral("Falta dados para salvar o registro !"));
        return false;
    }
    LinhaVenda l;
    l.codigo = codigo;
    l.descricao = descricao;
    l.un = QStringLiteral("UN");
    l.qtde = 1;
    l.valor = l.liquidou = l.liquido = l.preco = l.minimo = l.bruto = arredonda_abnt(valor, 2);
    l.mo = true;
    l.tipo = TipoLinha::Servico;
    l.codigoAtendente = m_terminal.sessao().atendente;
    l.nomeAtendente = m_terminal.sessao().nomeAtendente;
    l.codigoVendedor = executor.codigo;
    l.nomeVendedor = executor.nome;
    QString erro;
    if (!m_extras.venda.gravaLinha(l, &erro)) {
        m_terminal.interacao().alerta(erro);
        return false;
    }
    return true;
}

bool ComandosVenda::alternaEntrega()
{
    // Answers with the header as it stands after defineCabecalho, so a refused change reports the
    // unchanged state.
    CabecalhoVenda c = m_extras.venda.cabecalho();
    c.teleEntrega = !c.teleEntrega;
    defineCabecalho(c);
    return m_extras.venda.cabecalho().teleEntrega;
}

bool ComandosVenda::balancaCheckout(bool exigeModelo)
{
    // Only callers passing exigeModelo need a positive Balanca_Checkout_modelo; other callers open
    // the window regardless.
    if (exigeModelo && m_terminal.path().inteiro(QStringLiteral("Balanca_Checkout_modelo")) <= 0) {
        recusa(QStringLiteral("Nenhume modelo de balança de checkout selecionado !"));
        return false;
    }
    m_extras.janelas.balancaCheckout();
    return true;
}

bool ComandosVenda::abreGaveta()
{
    // Returns false without a message of its own when permission 215 is missing. Sends the printer
    // model's drawer code; an empty code or a failed send returns false, and only a successful
    // send is logged.
    if (!m_terminal.permissoes().autorizado(215))
        return false;
    Impressao &impressao = m_terminal.impressao();
    const QString gaveta = impressao.modelo().gaveta;
    if (gaveta.isEmpty()) {
        m_terminal.interacao().alerta(QStringLiteral("A impressora do terminal não tem o código de abertura da gaveta !"));
        return false;
    }
    if (!impressao.imprime_comando(gaveta))
        return false;
    m_terminal.log().grava_log(QStringLiteral("ABERTURA DA GAVETA MANUALMENTE"));
    return true;
}

void ComandosVenda::convenio()
{
    if (!m_terminal.permissoes().autorizado(170)) {
        m_terminal.interacao().alerta(naoAutorizado);
        return;
    }
    m_extras.janelas.convenio();
}

void ComandosVenda::orcamentos()
{
    // Quotes and pre-sales share permission 235, and neither shows a message here when it is
    // refused.
    if (m_terminal.permissoes().autorizado(235))
        m_extras.janelas.orcamentos();
}

void ComandosVenda::preVendas()
{
    if (m_terminal.permissoes().autorizado(235))
        m_extras.janelas.preVendas();
}

void ComandosVenda::trocaDevolucao(int produto, bool temProduto)
{
    // Needs permission 212 and a positive product code. The sold-products window gets the header's
    // customer, which is 0 while none is chosen.
    if (!m_terminal.permissoes().autorizado(212)) {
        m_terminal.interacao().alerta(naoAutorizado);
        return;
    }
    if (!temProduto || produto <= 0) {
        m_terminal.interacao().alerta(QStringLiteral("Informe o produto que deseja fazer a devolução !"));
        return;
    }
    m_extras.janelas.produtosVendidos(m_extras.venda.cabecalho().cliente, produto);
}

void ComandosVenda::devolucaoCompra()
{
    // alerta with a second argument of 1 is used as a yes/no question here; the purchases list
    // opens only on a yes.
    if (m_terminal.interacao().alerta(QStringLiteral("Compra está carregada no sistema?"), 1))
        m_extras.janelas.comprasLancadas();
}

void ComandosVenda::suprimento()
{
    // Blocked in pre-sale mode. Unlike the other commands, this one goes through pede_senha for
    // permission 218.
    if (m_terminal.path().booleano(QStringLiteral("OX_prevenda"))) {
        m_terminal.interacao().alerta(naoHabilitado);
        return;
    }
    if (!m_terminal.permissoes().pede_senha(218)) {
        m_terminal.interacao().alerta(QStringLiteral("Usuário não autorizado a realizar a operação !"));
        return;
    }
    m_extras.janelas.suprimento(*this);
}

void ComandosVenda::receitas()
{
    if (!m_terminal.permissoes().autorizado(219)) {
        m_terminal.interacao().alerta(QStringLiteral("O Usuário não habilitado para essa operação !"));
        return;
    }
    m_extras.janelas.receitas(*this);
}

void ComandosVenda::utilitarios()
{
    // The window opens even if dropping the lines without code was refused.
    apagaSemProduto();
    m_extras.janelas.utilitarios(*this);
}

void ComandosVenda::recebimento()
{
    // The open-total check comes first, so a customer with nothing due gets that message even in
    // pre-sale mode or without permission 227. vencimentos() re-reads the total if the customer
    // changed.
    if (vencimentos() <= 0) {
        m_terminal.interacao().alerta(QStringLiteral("Este cliente não tem vencimentos em aberto !"));
        return;
    }
    if (m_terminal.path().booleano(QStringLiteral("OX_prevenda"))) {
        m_terminal.interacao().alerta(naoHabilitado);
        return;
    }
    if (!m_terminal.permissoes().autorizado(227)) {
        m_terminal.interacao().alerta(QStringLiteral("Usuário não autorizado a realizar a operação ! (227)"));
        return;
    }
    m_extras.janelas.recebimento(m_extras.venda.cabecalho().cliente);
}

void ComandosVenda::pagamentoCliente()
{
    // vencimentos() runs only when a customer is set, and it refreshes m_vencimentos, which then
    // becomes the pay-on-account amount.
    if (m_extras.venda.cabecalho().cliente <= 0 || vencimentos() <= 0) {
        m_terminal.interacao().alerta(QStringLiteral("Operação não permitida sem seleção do cliente e valor pendente !"));
        return;
    }
    PedidoFechamento pedido;
    pedido.tipoOperacao = ModoOperacao::PagamentoPorConta;
    pedido.valorOperacao = m_vencimentos;
    m_extras.janelas.fechamento(pedido, *this);
}

void ComandosVenda::historicoProduto(int produto, bool porCliente)
{
    // Refuses codes with no undeleted product row. porCliente passes the header's customer code
    // and name, which may be 0 and empty.
    auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT codigo FROM produtos WHERE codigo = ? AND apagado IS NOT TRUE"),
                                       {produto});
    if (!q || !q->next()) {
        recusa(QStringLiteral("Não é possível ver o histórico deste produto !"));
        return;
    }
    if (porCliente)
        m_extras.janelas.historicoProdutoCliente(produto, m_extras.venda.cabecalho().cliente, m_extras.venda.cabecalho().nomeCliente);
    else
        m_extras.janelas.historicoProduto(produto);
}

} // namespace orvex
