-- What the Neovim tests share (lsp_neovim.lua, lsp_neovim_latin1.lua): the
-- lines of the result file, and steps that wait for the server's
-- diagnostics of a buffer and write down what Neovim then holds.
--
--   local steps = dofile('.../lsp_neovim_steps.lua')(RESULT_FILE)
--   steps.step(NAME, BUF, WANTED, DESCRIBE)  -- DESCRIBE(d): a diagnostic
--   steps.finish(STATUS)
local function new(result)
  local self = { lines = {} }

  function self.finish(status)
    local f = assert(io.open(result, 'w'))
    f:write(table.concat(self.lines, '\n') .. '\n')
    f:close()
    vim.cmd(status == 0 and 'qall!' or 'cquit! ' .. status)
  end

  -- Counts the diagnostics published for each file, so that each step waits
  -- for the server's answer to its own change.
  local published = {}
  local shown = vim.lsp.handlers['textDocument/publishDiagnostics']
  vim.lsp.handlers['textDocument/publishDiagnostics'] = function(err, res, ctx, config)
    if res then
      published[res.uri] = (published[res.uri] or 0) + 1
    end
    return shown(err, res, ctx, config)
  end

  -- Waits for the WANTED-th diagnostics of BUF, then writes one line per
  -- diagnostic Neovim holds for it, "NAME: " and what DESCRIBE makes of it,
  -- or "NAME: none".
  function self.step(name, buf, wanted, describe)
    local uri = vim.uri_from_bufnr(buf)
    if not vim.wait(20000, function() return (published[uri] or 0) >= wanted end, 10) then
      table.insert(self.lines, name .. ': no diagnostics arrived')
      self.finish(1)
    end
    local list = vim.diagnostic.get(buf)
    if #list == 0 then
      table.insert(self.lines, name .. ': none')
    end
    for _, d in ipairs(list) do
      table.insert(self.lines, name .. ': ' .. describe(d, d.user_data and d.user_data.lsp or {}))
    end
  end

  return self
end

return new
