import js from "@eslint/js";
import tseslint from "typescript-eslint";

// The layers, bottom to top: the bridge's client, the foundation, the features side by side, the
// shell. An import may point down, never up and never sideways into another feature; a feature
// that needs another declares the small interface it needs and the shell hands it the real one.
const FEATURES = ["reports", "storage", "sync", "tasks", "timers", "update"];
const SHELL = ["ui", "host"];
const forbid = (folders, why) => ({
  "no-restricted-imports": [
    "error",
    { patterns: [{ group: folders.map((folder) => `**/${folder}/**`), message: why }] },
  ],
});
const layers = [
  { files: ["bridge/**"], rules: forbid(["foundation", ...FEATURES, ...SHELL], "the bridge knows no feature") },
  { files: ["foundation/**"], rules: forbid([...FEATURES, ...SHELL], "the foundation sits below every feature") },
  ...FEATURES.map((feature) => ({
    files: [`${feature}/**`],
    // Tests of the task list's sync run over the storage's SQLite stand-in.
    ignores: feature === "tasks" ? ["tasks/**/*.test.ts", "tasks/testing/**"] : [],
    rules: forbid(
      [...FEATURES.filter((other) => other !== feature), ...SHELL],
      "features never import each other or the shell: declare the interface you need",
    ),
  })),
];

export default tseslint.config(
  { ignores: ["build/**", "build-*/**", "node_modules/**", "host/desktop/page_script.js", "**/tests/fixture/**", "**/*.config.{ts,js}"] },
  js.configs.recommended,
  ...tseslint.configs.strictTypeChecked,
  {
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    rules: {
      "@typescript-eslint/restrict-template-expressions": ["error", { allowNumber: true }],
    },
  },
  ...layers,
);
