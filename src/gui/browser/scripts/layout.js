(function () {
  try {
    var sheet = new CSSStyleSheet();
    sheet.replaceSync('.wk { content-visibility: auto; contain-intrinsic-size: auto 260px; }');
    document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
  } catch (e) {}
})();
