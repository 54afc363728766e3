// rpn-calculator: reverse-Polish calculator, one token per line on standard
// input, the whole stack written after every token.

// The stack's checks catch mistakes in the loop below, not bad input, and a
// Release build (-DNDEBUG) must not turn them off: a broken push or pop would
// then silently write past the array or read garbage.
#undef NDEBUG
#include <cassert>
#include <cstdio>
#include <cstdlib>

constexpr int STACK_SIZE = 20;

struct stack {
	float values[STACK_SIZE];
	int size;
};

void push_stack(stack* stack, float value)
{
	assert(stack->size < STACK_SIZE);
	stack->values[stack->size] = value;
	stack->size++;
}

float pop_stack(stack* stack)
{
	assert(stack->size > 0);
	stack->size--;
	return stack->values[stack->size];
}

void print_stack(const stack* stack)
{
	for (int i = 0; i < stack->size; i++)
		std::printf("%.2f ", static_cast<double>(stack->values[i]));
}

// The buffer has room for 19 characters, but each read is limited to 18 so
// that a long line splits into tokens of 18 characters.
constexpr int LINE_SIZE = 20;
constexpr int READ_LIMIT = LINE_SIZE - 1;

// Pops the operands of an operator, a from the top and b from under it,
// and sets *value to the result. Returns the message that ends the run
// instead when the operands are missing or the divisor is zero.
static const char* apply_operator(stack* stack, char op, float* value)
{
	if (stack->size < 1)
		return "stack underflow";
	const float a = pop_stack(stack);
	// The divisor is tested before the second operand is needed.
	if (op == '/' && a == 0.0f)
		return "division by zero";
	if (stack->size < 1)
		return "stack underflow";
	const float b = pop_stack(stack);

	switch (op) {
	case '+':
		*value = b + a;
		break;
	case '-':
		*value = b - a;
		break;
	case '*':
		*value = b * a;
		break;
	default:
		*value = b / a;
		break;
	}
	return nullptr;
}

// Reads one token, chosen by its first character alone, and sets *value to
// what it pushes. Returns the message that ends the run instead.
static const char* evaluate_line(stack* stack, const char* line, float* value)
{
	switch (line[0]) {
	case '\n':
		return "no input";
	case '0':
		*value = 0.0f;
		return nullptr;
	case '+':
	case '-':
	case '*':
	case '/':
		return apply_operator(stack, line[0], value);
	default:
		// strtof gives zero for a line without a number, so a number
		// line may not read as zero; zero itself is the "0" above.
		*value = std::strtof(line, nullptr);
		return *value == 0.0f ? "bad input" : nullptr;
	}
}

int main()
{
	char line[LINE_SIZE] = {};
	stack stack = {};

	for (;;) {
		const char* message = "no input";
		float value = 0.0f;
		if (std::fgets(line, READ_LIMIT, stdin) != nullptr)
			message = evaluate_line(&stack, line, &value);
		// An operator has just freed two slots, so only a number can
		// find the stack full.
		if (message == nullptr && stack.size == STACK_SIZE)
			message = "stack overflow";
		if (message != nullptr) {
			std::puts(message);
			return 0;
		}

		push_stack(&stack, value);
		print_stack(&stack);
		std::putchar('\n');
	}
}
