// Handles of the panels and the menu bar that are loaded and localised
// through `loadPan`, one program-wide variable each, 0 while nothing is
// loaded into it. The main panel's handle lives in the shell state and the
// modem status panel's in the link state. Kept in one struct so that a
// test can put them back to their start values; the program uses the
// names below, which are references to its members.
#pragma once

#include <cstdint>

struct PanelHandles {
    std::int32_t mainMenuBar = 0;
    std::int32_t calPanel = 0;
    std::int32_t certLayoutPanel = 0;
    std::int32_t logViewHandle = 0;
    std::int32_t msFileConvertPanel = 0;
    std::int32_t leakTextHandle = 0;
    std::int32_t logGraphHandle = 0;
    std::int32_t rx3CertificateNumberPanel = 0;
    std::int32_t certParamsPanel = 0;
    std::int32_t viewFileHandle = 0;  // the record viewer, table or graph view
    std::int32_t logPanel = 0;
    std::int32_t config_rs232 = 0;
    std::int32_t unit_handle = 0;  // the one instrument configuration panel open at a time
    std::int32_t certUserNamePanel = 0;
    std::int32_t monitorgraph_handle = 0;
    std::int32_t certDataPanel = 0;
    std::int32_t passwordPanel = 0;
    std::int32_t passwordEnterPanel = 0;
    std::int32_t leakResultPanel = 0;
    std::int32_t certPanel = 0;
    std::int32_t certViewPanel = 0;
    std::int32_t msPathPanel = 0;
    std::int32_t leakGraphHandle = 0;
    std::int32_t certHFP = 0;
    std::int32_t modemPanel = 0;
    std::int32_t webP = 0;
};

inline PanelHandles panelHandles;

// Puts every handle back to 0.
inline void resetPanelHandles() { panelHandles = PanelHandles{}; }

inline auto& mainMenuBar = panelHandles.mainMenuBar;
inline auto& calPanel = panelHandles.calPanel;
inline auto& certLayoutPanel = panelHandles.certLayoutPanel;
inline auto& logViewHandle = panelHandles.logViewHandle;
inline auto& msFileConvertPanel = panelHandles.msFileConvertPanel;
inline auto& leakTextHandle = panelHandles.leakTextHandle;
inline auto& logGraphHandle = panelHandles.logGraphHandle;
inline auto& rx3CertificateNumberPanel = panelHandles.rx3CertificateNumberPanel;
inline auto& certParamsPanel = panelHandles.certParamsPanel;
inline auto& viewFileHandle = panelHandles.viewFileHandle;
inline auto& logPanel = panelHandles.logPanel;
inline auto& config_rs232 = panelHandles.config_rs232;
inline auto& unit_handle = panelHandles.unit_handle;
inline auto& certUserNamePanel = panelHandles.certUserNamePanel;
inline auto& monitorgraph_handle = panelHandles.monitorgraph_handle;
inline auto& certDataPanel = panelHandles.certDataPanel;
inline auto& passwordPanel = panelHandles.passwordPanel;
inline auto& passwordEnterPanel = panelHandles.passwordEnterPanel;
inline auto& leakResultPanel = panelHandles.leakResultPanel;
inline auto& certPanel = panelHandles.certPanel;
inline auto& certViewPanel = panelHandles.certViewPanel;
inline auto& msPathPanel = panelHandles.msPathPanel;
inline auto& leakGraphHandle = panelHandles.leakGraphHandle;
inline auto& certHFP = panelHandles.certHFP;
inline auto& modemPanel = panelHandles.modemPanel;
inline auto& webP = panelHandles.webP;
