#pragma once

#include "comandos_venda.h"

#include "fiscal/frmemailnfce.h"
#include "fiscal/nfce_balcao.h"
#include "net/servicos.h"
#include "print/visualizacao_janela.h"
#include "sale/documentos_venda.h"
#include "sale/fim_venda.h"
#include "sale/frmbuscareceita.h"
#include "ui/alertas_cliente.h"

#include <functional>

class QWidget;

namespace orvex {

class Terminal;

// The screens of the sale commands in the running terminal. A screen not
// built yet tells the operator so.
class JanelasTerminal final : public JanelasVenda
{
public:
    // `eletronico` settles card and PIX payments.
    // A text file of the data folder's "documentos" (a customer's notes, the
    // commitment term); nothing when it could not be read.
    using LeDocumento = std::function<std::optional<QString>(const QString &arquivo)>;

    // The host of the maker's services, as the start-up found it.
    using HostServicos = std::function<QString()>;

    JanelasTerminal(Terminal &terminal, ProcessarPagamentoEletronico &eletronico, LeDocumento documentos = {},
                    HostServicos hostServicos = {});
    ~JanelasTerminal() override;
    void defineJanela(QWidget *janela) { m_janela = janela; }
    // The open shift the past sales and the shift's windows work on.
    void defineTurno(const Turno *turno) { m_turno = turno; }
    // The card client's administrative function ("T" of the utilities).
    void defineAdministrativoTef(std::function<void()> administrativo) { m_administrativoTef = std::move(administrativo); }

    std::optional<int> pesquisaCliente(int atual) override;
    void aniversario(const AvisoAniversario &aviso) override;
    std::optional<Usuario> pesquisaFuncionario() override;
    void fechamento(const PedidoFechamento &pedido, ComandosVenda &comandos) override;
    void dadosVenda(ComandosVenda &comandos) override;
    void suprimento(ComandosVenda &comandos) override;
    void receitas(ComandosVenda &comandos) override;
    void utilitarios(ComandosVenda &comandos) override;
    // The screens still to come say so, once per command.
    void devolucao() override;
    void balancaCheckout() override;
    void orcamentos() override;
    void preVendas() override;
    void conferenciaPreVenda() override;
    void convenio() override;
    void recebimento(int cliente) override;
    void produtosVendidos(int cliente, int produto) override;
    void comprasLancadas() override;
    void historicoProduto(int produto) override;
    void historicoProdutoCliente(int produto, int cliente, const QString &nome) override;

    // What the documents of a stored sale are produced with on this terminal.
    ExtrasDocumentos extrasDocumentos();
    // What the past-sales windows reach on this terminal; `venda` is the sale
    // in progress "Refazer Venda" appends to (none: not offered).
    ExtrasReceitas extrasReceitas(const Turno &turno, VendaEmCurso *venda);
    // The counter's NFC-e: the documents window's, the start-up's and the red panel's.
    NfceBalcao &nfce() { return m_nfce; }
    // "Gerenciamento de NFCe" over the terminal's window.
    void gerenciadorNfce();

private:
    void indisponivel();
    std::optional<QString> documento(const QString &arquivo) const;
    bool abreProgramaNfe(const QString &ini) const;
    // The e-mail window with the request; false when there is none or it was not sent.
    bool enviaEmail(const std::optional<PedidoEmail> &pedido);
    // The maker's services; none while the start-up found no host for them.
    ServicosFabricante *servicos();

    Terminal &m_terminal;
    ProcessarPagamentoEletronico &m_eletronico;
    LeDocumento m_documentos;
    VisualizacaoJanela m_visualizacao;
    mutable ImpressaoGrafica m_grafica;
    HostServicos m_hostServicos;
    std::unique_ptr<ServicosFabricante> m_servicos;
    QString m_hostDosServicos;
    NfceBalcao m_nfce;
    QWidget *m_janela = nullptr;
    const Turno *m_turno = nullptr;
    std::function<void()> m_administrativoTef;
};

} // namespace orvex
