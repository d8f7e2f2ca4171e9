import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{host,storage,tasks,timers,ui,update}/**/*.test.{ts,tsx}"],
    benchmark: { include: ["{host,storage,tasks,timers,ui,update}/**/*.bench.ts"] },
    environment: "node",
    globals: true,
  },
});
