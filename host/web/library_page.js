// What the page's program asks of the page: the wanted languages (the address's ?lang=, the one chosen
// on the page before, the browser's) and where to report its state.
mergeInto(LibraryManager.library, {
  qv_page_languages: function () {
    const wanted = [];
    const asked = new URLSearchParams(window.location.search).get('lang');
    if (asked) wanted.push(asked);
    // The language the player chose on the page before (its menu), remembered.
    try {
      const kept = window.localStorage.getItem('quorvan.lang');
      if (kept) wanted.push(kept);
    } catch (e) { /* storage refused: the browser's languages */ }
    for (const l of (navigator.languages || [navigator.language || ''])) wanted.push(l);
    return allocateUTF8(wanted.join('\n'));
  },

  qv_page_state: function (state, text) {
    Module.quorvanState = UTF8ToString(state);
    if (Module.quorvanState === 'running') Module.quorvanLanguage = UTF8ToString(text);
    if (Module.onGameState) Module.onGameState(UTF8ToString(state), UTF8ToString(text));
  },
});
