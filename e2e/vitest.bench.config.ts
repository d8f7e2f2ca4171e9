import { defineConfig } from "vitest/config";

// Start-up and memory figures of the real program beside WebKit's own MiniBrowser.
export default defineConfig({
  test: {
    root: "e2e",
    include: ["bench/**/*.measure.ts"],
    fileParallelism: false,
    testTimeout: 600_000,
    hookTimeout: 90_000,
    globalSetup: ["harness/globalSetup.ts"],
  },
});
