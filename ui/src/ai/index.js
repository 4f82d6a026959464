// Local AI: the assisted functions other features reach as services, the two
// badges, and the check of the server once the page is wired.
import * as ai from './ai.js';
import './ai.css';

export function install({ provide }) {
  provide({
    appelOllama: ai.appelOllama,
    checkOllamaAvailable: ai.checkOllamaAvailable,
    getAvailableModels: ai.getAvailableModels,
    isOllamaAvailable: ai.isOllamaAvailable,
    updateAIStatusUI: ai.updateAIStatusUI,
    detectVariables: ai.detectVariables,
    explainCode: ai.explainCode,
    smartCompare: ai.smartCompare,
    suggestFix: ai.suggestFix,
    suggestVariableName: ai.suggestVariableName,
  });
  // Test hook: the end-to-end tests call the functions as the fleets screens do.
  globalThis.__TORNIVEX_TEST_AI__ = ai;
  // Not awaited: the page is usable while the server is asked.
  setTimeout(() => ai.checkOllamaAvailable(), 0);
}
