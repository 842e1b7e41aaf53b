// The page's code editor: CodeMirror with JSON (and its // comments)
// highlighted, line numbers, bracket matching, folding, search, undo, and the
// checker's findings at their places. The build bundles this into the page;
// the page's script uses it as StudioEditor.
import { Annotation, EditorState, EditorSelection } from "@codemirror/state";
import {
  EditorView, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter,
  highlightSpecialChars, drawSelection,
  hoverTooltip,
} from "@codemirror/view";
import { defaultKeymap, history, historyField, historyKeymap, indentWithTab } from "@codemirror/commands";
import {
  StreamLanguage, bracketMatching, foldGutter, foldKeymap, foldService, matchBrackets,
  syntaxHighlighting, defaultHighlightStyle, HighlightStyle,
} from "@codemirror/language";
import { tags } from "@lezer/highlight";
import { searchKeymap, highlightSelectionMatches } from "@codemirror/search";
import { setDiagnostics, lintGutter, forEachDiagnostic } from "@codemirror/lint";
import { autocompletion, closeBrackets, closeBracketsKeymap, completionKeymap } from "@codemirror/autocomplete";

// JSON as the program reads it: with // and /* */ comments.
const jsonWithComments = StreamLanguage.define({
  name: "json",
  token(stream) {
    if (stream.eatSpace()) return null;
    if (stream.match("//")) {
      stream.skipToEnd();
      return "comment";
    }
    if (stream.match("/*")) {
      while (!stream.eol()) {
        if (stream.match("*/")) return "comment";
        stream.next();
      }
      return "comment";
    }
    if (stream.match(/^"(?:[^"\\]|\\.)*"?/)) {
      // A string followed by ":" is a member's name.
      return /^\s*:/.test(stream.string.slice(stream.pos)) ? "propertyName" : "string";
    }
    if (stream.match(/^-?\d+(\.\d+)?([eE][+-]?\d+)?/)) return "number";
    if (stream.match(/^(true|false|null)\b/)) return "atom";
    stream.next();
    return /[{}[\]]/.test(stream.current()) ? "bracket" : null;
  },
  languageData: { commentTokens: { line: "//" }, closeBrackets: { brackets: ["[", "{", '"'] } },
});

// A { or [ that ends a line folds to its partner.
const bracketFold = foldService.of((state, lineStart, lineEnd) => {
  const line = state.doc.sliceString(lineStart, lineEnd).replace(/\s*(\/\/.*)?$/, "");
  if (!/[{[]$/.test(line)) return null;
  const at = lineStart + line.length - 1;
  const match = matchBrackets(state, at + 1, -1);
  if (!match || !match.matched || !match.end || match.end.from <= lineEnd) return null;
  return { from: at + 1, to: match.end.from };
});

const studioHighlight = HighlightStyle.define([
  { tag: tags.comment, class: "tok-comment" },
  { tag: tags.propertyName, class: "tok-name" },
  { tag: tags.string, class: "tok-string" },
  { tag: tags.number, class: "tok-number" },
  { tag: tags.atom, class: "tok-atom" },
]);

// The offset of `column` (code points from 1; a leading byte-order mark takes
// none) on `line` (from 1), as the checker counts them.
function offsetOf(doc, line, column) {
  const at = doc.line(Math.max(1, Math.min(line, doc.lines)));
  const text = at.text;
  let units = line === 1 && text.startsWith("\ufeff") ? 1 : 0;
  for (let points = 1; points < column && units < text.length; ++points) {
    units += text.codePointAt(units) > 0xffff ? 2 : 1;
  }
  return at.from + units;
}

function placeOf(doc, at) {
  const line = doc.lineAt(at);
  let before = line.text.slice(0, at - line.from);
  if (line.number === 1) before = before.replace(/^\ufeff/, "");
  return [line.number, Array.from(before).length + 1];
}

// The page's completion (`complete(before, after, allBefore)`) as the editor
// asks for it; the text around the place is enough mostly, so a megabyte is
// copied only when the page asks for all of it (`allBefore()`).
function completionSource(complete) {
  return (context) => {
    const doc = context.state.doc;
    const found = complete(doc.sliceString(Math.max(0, context.pos - 20000), context.pos),
      doc.sliceString(context.pos, Math.min(doc.length, context.pos + 2000)),
      () => doc.sliceString(0, context.pos));
    if (!found) return null;
    return {
      from: context.pos - found.typed.length,
      options: found.options.map((o) => ({ label: o.label, detail: o.detail, type: "enum" })),
      validFor: /^[^"\\]*$/,
    };
  };
}

// The page's `hover(word)` over the string under the pointer.
function stringHover(hover) {
  return hoverTooltip((view, pos) => {
    const line = view.state.doc.lineAt(pos);
    const at = pos - line.from;
    const quotes = [];
    for (let i = line.text.indexOf('"'); i >= 0; i = line.text.indexOf('"', i + 1)) {
      if (line.text[i - 1] !== "\\") quotes.push(i);
    }
    for (let i = 0; i + 1 < quotes.length; i += 2) {
      if (quotes[i] < at && at <= quotes[i + 1]) {
        const text = hover(line.text.slice(quotes[i] + 1, quotes[i + 1]));
        if (!text) return null;
        return {
          pos: line.from + quotes[i], end: line.from + quotes[i + 1] + 1, above: true,
          create() {
            const dom = document.createElement("div");
            dom.className = "studio-hover";
            dom.textContent = text;
            return { dom };
          },
        };
      }
    }
    return null;
  });
}

function create(parent, { onChange, labelledBy, complete, hover }) {
  const extensions = [
        lineNumbers(), highlightActiveLineGutter(), foldGutter(), lintGutter(),
        highlightSpecialChars(), history(), drawSelection(), highlightActiveLine(),
        bracketMatching(), closeBrackets(), highlightSelectionMatches(), bracketFold,
        jsonWithComments, syntaxHighlighting(studioHighlight),
        syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
        autocompletion({ override: complete ? [completionSource(complete)] : [], activateOnTyping: true }),
        ...(hover ? [stringHover(hover)] : []),
        keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...searchKeymap, ...historyKeymap,
          ...foldKeymap, ...completionKeymap, indentWithTab]),
        // tabindex: what takes the keys in the box that scrolls, for tools that look for it.
        EditorView.contentAttributes.of({ "aria-labelledby": labelledBy, spellcheck: "false", tabindex: "0" }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) onChange();
        }),
  ];
  const view = new EditorView({ parent, state: EditorState.create({ doc: "", extensions }) });
  return {
    view,
    text: () => view.state.doc.toString(),
    // A file of its own: no edit of the owner's, and no undo back past it.
    setText(text) {
      view.setState(EditorState.create({ doc: text, extensions }));
    },
    // The undo history, to keep with a draft: null when it would weigh more
    // than `limit` characters.
    history(limit) {
      const json = JSON.stringify(view.state.toJSON({ history: historyField }).history);
      return json.length <= limit ? json : null;
    },
    // Takes back a history kept with the text now in the editor; a history of
    // another text, or none that reads, leaves the editor as it is.
    restoreHistory(json) {
      try {
        const state = EditorState.fromJSON({ doc: view.state.doc.toString(), selection:
          view.state.selection.toJSON(), history: JSON.parse(json) }, { extensions },
          { history: historyField });
        view.setState(state);
      } catch (e) {
        // Undo starts afresh.
      }
    },
    // findings: [{ line, column, severity: "error" | "warning", message }]
    setFindings(findings) {
      const doc = view.state.doc;
      const diagnostics = findings.map((f) => {
        let from = offsetOf(doc, f.line, f.column);
        const lineEnd = doc.lineAt(from).to;
        // An underline needs a character: the one at the place, or the one before the end.
        if (from >= lineEnd) from = Math.max(doc.lineAt(from).from, lineEnd - 1);
        return { from, to: Math.min(from + 1, doc.length), severity: f.severity, message: f.message };
      });
      view.dispatch(setDiagnostics(view.state, diagnostics));
    },
    goTo(line, column) {
      const at = offsetOf(view.state.doc, line, column);
      view.dispatch({ selection: EditorSelection.cursor(at), scrollIntoView: true });
      view.focus();
    },
    // Where the findings stand now: [line, column, severity] each, as the checker counts.
    marks() {
      const out = [];
      forEachDiagnostic(view.state, (d, from) => out.push([...placeOf(view.state.doc, from), d.severity]));
      return out;
    },
    caret() {
      return placeOf(view.state.doc, view.state.selection.main.head);
    },
    focus: () => view.focus(),
    hasFocus: () => view.hasFocus,
  };
}

window.StudioEditor = { create };
