import { defineConfig } from "vitest/config";

// The end-to-end suites drive the real program in its real window, one at a time: they share
// one X display and one session bus.
export default defineConfig({
  test: {
    root: "e2e",
    include: ["**/*.e2e.ts"],
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 90_000,
    globalSetup: ["harness/globalSetup.ts"],
  },
});
